// SPDX-License-Identifier: GPL-3.0-or-later
// The UI's bridge between the editor's normalised values and the ports: the
// same mapping as the DSP binary's, Scale included.

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

#include "UridMap.h"
#include "engine/params/ParameterModel.h"
#include "lv2/UIBridge.h"
#include "lv2/UIOptions.h"

namespace {

using Mavix::LV2::CUIBridge;
using Mavix::LV2::PortOfTag;

// Checks the UI bridge without a host or a window: the fixture itself stands in as the host, and
// its write callback records what the bridge sends out. A test pushes port values in with
// PortValueTake, as a host would, or editor values with paramValueSet, then compares the recorded
// writes and what paramValueGet gives back. Scale is shared state in the bridge, so it must be set
// before a band value is converted either way. A separate test covers how the sample rate is taken
// from the host's feature list.
constexpr int k_nTag63Hz = Mavix::TAG_BAND_FIRST + 6;

struct SWritten {
  uint32_t nPort;
  float fValue;
};

class UIBridge : public ::testing::Test {
 protected:
  // The controller is the fixture that was passed to the bridge's constructor. The size and format
  // arguments are ignored and the buffer is read as one float, so this callback suits control
  // ports only.
  static void _Write(LV2UI_Controller a_p, uint32_t a_nPort, uint32_t, uint32_t, const void* a_pBuffer) {
    static_cast<UIBridge*>(a_p)->vWritten.push_back({a_nPort, *static_cast<const float*>(a_pBuffer)});
  }
  std::vector<SWritten> vWritten;
  CUIBridge bridge{&UIBridge::_Write, this, nullptr, nullptr};
};

// Worked example: at Scale 0 a band spans -6 to 6 dB, so 0.75 becomes -6 + 0.75 * 12 = 3. At Scale
// 1 it spans -12 to 12 dB, and the same 0.75 becomes 6.
struct SCase {
  int nTag;
  float fScalePort;
  float fNormalised;  // what the editor sends
  float fPort;        // what the port receives
};

// A band is dB within the Scale; the input gain a factor; Bypass the inverse
// Enabled; Oversampling its index.
const std::vector<SCase> k_vCases = {
    {k_nTag63Hz, 0.0f, 0.75f, 3.0f},
    {k_nTag63Hz, 1.0f, 0.75f, 6.0f},
    {k_nTag63Hz, 1.0f, 0.0f, -12.0f},
    {Mavix::TAG_INPUT_GAIN, 0.0f, 0.25f, 0.5f},
    {Mavix::TAG_BYPASS, 0.0f, 1.0f, 0.0f},
    {Mavix::TAG_BYPASS, 0.0f, 0.0f, 1.0f},
    {Mavix::TAG_OVERSAMPLING, 0.0f, 2.0f / 3.0f, 2.0f},
    {Mavix::TAG_LOW_CUT, 0.0f, 1.0f, 1.0f},
};

TEST_F(UIBridge, EditorValuesReachThePortsInTheirUnitsAndComeBack) {
  for (const SCase& c : k_vCases) {
    SCOPED_TRACE(c.nTag);
    // One bridge serves all the cases, so Scale is set afresh for each; otherwise the value of the
    // case before would decide the band's range.
    bridge.PortValueTake(PortOfTag(Mavix::TAG_SCALE), c.fScalePort);
    // Forgets the write of the case before, so that the count of one below belongs to this
    // paramValueSet alone.
    vWritten.clear();
    bridge.paramValueSet(c.nTag, c.fNormalised);
    ASSERT_EQ(vWritten.size(), 1u);
    EXPECT_EQ(vWritten[0].nPort, PortOfTag(c.nTag));
    EXPECT_FLOAT_EQ(vWritten[0].fValue, c.fPort);
    // The value must survive the way back through the same Scale, for example 3 dB at Scale 0
    // giving (3 + 6) / 12 = 0.75.
    EXPECT_FLOAT_EQ(bridge.paramValueGet(c.nTag), c.fNormalised);
  }
}

// The port keeps its dB; Scale decides how far it reaches, as in the DSP.
TEST_F(UIBridge, ScaleLimitsWhatABandPortShows) {
  bridge.PortValueTake(PortOfTag(k_nTag63Hz), 9.0f);
  bridge.PortValueTake(PortOfTag(Mavix::TAG_SCALE), 0.0f);
  // 9 dB lies beyond the 6 dB limit, so the editor sees the top of the range.
  EXPECT_FLOAT_EQ(bridge.paramValueGet(k_nTag63Hz), 1.0f);
  bridge.PortValueTake(PortOfTag(Mavix::TAG_SCALE), 1.0f);
  // (9 + 12) / 24 = 0.875 comes out only if the bridge kept the 9 dB; had it stored the limited 6
  // dB, this would be 0.75.
  EXPECT_FLOAT_EQ(bridge.paramValueGet(k_nTag63Hz), 0.875f);
}

TEST_F(UIBridge, StartsAtTheDefaultsAndShowsTheIndicatorPort) {
  EXPECT_FLOAT_EQ(bridge.paramValueGet(k_nTag63Hz), 0.5f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(Mavix::TAG_INPUT_GAIN), 0.5f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(Mavix::TAG_BYPASS), 0.0f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(Mavix::TAG_INDICATOR), 0.0f);
  bridge.PortValueTake(Mavix::LV2::PORT_INDICATOR, 1.0f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(Mavix::TAG_INDICATOR), 1.0f);
  // Neither reading a value nor taking one from a port may write to the host, or port changes
  // would be echoed back.
  EXPECT_TRUE(vWritten.empty());
}

// The curve follows the Oversampling port; a port value that selects no
// factor keeps the one in use, as the engine does.
TEST_F(UIBridge, ProcessingRateFollowsTheOversamplingPort) {
  // The fixture's bridge is built without a rate, so 44100 is the constructor's default; index 0
  // means factor 1.
  EXPECT_EQ(bridge.ProcessingRate(), (Mavix::SProcessingRate{44100.0f, 1}));
  // The port carries an index, not the factor: index 3 selects 8.
  bridge.PortValueTake(PortOfTag(Mavix::TAG_OVERSAMPLING), 3.0f);
  EXPECT_EQ(bridge.ProcessingRate(), (Mavix::SProcessingRate{44100.0f, 8}));
  bridge.PortValueTake(PortOfTag(Mavix::TAG_OVERSAMPLING), 7.0f);
  EXPECT_EQ(bridge.ProcessingRate().nFactor, 8);
  CUIBridge bridge96k{&UIBridge::_Write, this, nullptr, nullptr, 96000.0f};
  EXPECT_EQ(bridge96k.ProcessingRate(), (Mavix::SProcessingRate{96000.0f, 1}));
}

using MavixTest::CUridMap;

// Each option names its key and its value type by URID, so the reader needs the host's map to
// recognise them. The test offers the rate as a float and as a double, then takes away first the
// map and then every feature.
TEST(UIOptions, SampleRateFromTheHostsOptionsElseDefault) {
  CUridMap uridMap;
  LV2_URID_Map* pMap = &uridMap.map;
  const float fRate = 48000.0f;
  const double fRateDouble = 88200.0;
  const LV2_Options_Option aFloat[] = {
      {LV2_OPTIONS_INSTANCE, 0, pMap->map(pMap->handle, LV2_PARAMETERS__sampleRate), sizeof fRate,
       pMap->map(pMap->handle, LV2_ATOM__Float), &fRate},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Options_Option aDouble[] = {
      {LV2_OPTIONS_INSTANCE, 0, pMap->map(pMap->handle, LV2_PARAMETERS__sampleRate), sizeof fRateDouble,
       pMap->map(pMap->handle, LV2_ATOM__Double), &fRateDouble},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  // The feature arrays end with a null pointer and the option arrays with a zeroed entry; neither
  // carries a count.
  const LV2_Feature mapFeature{LV2_URID__map, pMap};
  const LV2_Feature floatFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(aFloat)};
  const LV2_Feature doubleFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(aDouble)};
  const LV2_Feature* const apWithFloat[] = {&mapFeature, &floatFeature, nullptr};
  const LV2_Feature* const apWithDouble[] = {&mapFeature, &doubleFeature, nullptr};
  const LV2_Feature* const apNoMap[] = {&floatFeature, nullptr};
  const LV2_Feature* const apNone[] = {nullptr};
  EXPECT_FLOAT_EQ(Mavix::LV2::HostSampleRateOption(apWithFloat), 48000.0f);
  EXPECT_FLOAT_EQ(Mavix::LV2::HostSampleRateOption(apWithDouble), 88200.0f);
  // The rate is offered here, but without the map its key cannot be recognised, so the default
  // applies.
  EXPECT_FLOAT_EQ(Mavix::LV2::HostSampleRateOption(apNoMap), 44100.0f);
  EXPECT_FLOAT_EQ(Mavix::LV2::HostSampleRateOption(apNone), 44100.0f);
}

}  // namespace
