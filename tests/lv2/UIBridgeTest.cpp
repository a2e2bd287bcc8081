// The UI's bridge between the editor's normalised values and the ports: the
// same mapping as the DSP binary's, Scale included.

#include <gtest/gtest.h>

#include <vector>

#include "engine/ParameterModel.h"
#include "lv2/UIBridge.h"

namespace {

using Mavix::LV2::CUIBridge;
using Mavix::LV2::PortOfTag;

constexpr int k_nTag63Hz = Mavix::TAG_BAND_FIRST + 6;

struct SWritten {
  uint32_t nPort;
  float fValue;
};

class UIBridge : public ::testing::Test {
 protected:
  static void _Write(LV2UI_Controller a_p, uint32_t a_nPort, uint32_t, uint32_t, const void* a_pBuffer) {
    static_cast<UIBridge*>(a_p)->vWritten.push_back({a_nPort, *static_cast<const float*>(a_pBuffer)});
  }
  std::vector<SWritten> vWritten;
  CUIBridge bridge{&UIBridge::_Write, this, nullptr, nullptr};
};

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
    bridge.PortValueTake(PortOfTag(Mavix::TAG_SCALE), c.fScalePort);
    vWritten.clear();
    bridge.paramValueSet(c.nTag, c.fNormalised);
    ASSERT_EQ(vWritten.size(), 1u);
    EXPECT_EQ(vWritten[0].nPort, PortOfTag(c.nTag));
    EXPECT_FLOAT_EQ(vWritten[0].fValue, c.fPort);
    EXPECT_FLOAT_EQ(bridge.paramValueGet(c.nTag), c.fNormalised);
  }
}

// The port keeps its dB; Scale decides how far it reaches, as in the DSP.
TEST_F(UIBridge, ScaleLimitsWhatABandPortShows) {
  bridge.PortValueTake(PortOfTag(k_nTag63Hz), 9.0f);
  bridge.PortValueTake(PortOfTag(Mavix::TAG_SCALE), 0.0f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(k_nTag63Hz), 1.0f);
  bridge.PortValueTake(PortOfTag(Mavix::TAG_SCALE), 1.0f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(k_nTag63Hz), 0.875f);
}

TEST_F(UIBridge, StartsAtTheDefaultsAndShowsTheIndicatorPort) {
  EXPECT_FLOAT_EQ(bridge.paramValueGet(k_nTag63Hz), 0.5f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(Mavix::TAG_INPUT_GAIN), 0.5f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(Mavix::TAG_BYPASS), 0.0f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(Mavix::TAG_INDICATOR), 0.0f);
  bridge.PortValueTake(Mavix::LV2::PORT_INDICATOR, 1.0f);
  EXPECT_FLOAT_EQ(bridge.paramValueGet(Mavix::TAG_INDICATOR), 1.0f);
  EXPECT_TRUE(vWritten.empty());
}

}  // namespace
