// SPDX-License-Identifier: GPL-3.0-or-later
// Parameters as the host sees them: host index, tag table, names, units,
// display texts and the automate reports.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "HostIndices.h"
#include "PluginHost.h"

namespace HostIndex = MavixTest::HostIndex;

using MavixTest::CPluginHost;

namespace {

// Indexed by host parameter index, so the order matters: entry i is the name expected of band i.
// The longest entries, such as 10000 Hz, have eight characters.
const char* const kBandNames[32] = {
    "15 Hz",   "20 Hz",   "25 Hz",   "31.5 Hz", "40 Hz",    "50 Hz",    "63 Hz",    "80 Hz",
    "100 Hz",  "125 Hz",  "160 Hz",  "200 Hz",  "250 Hz",   "315 Hz",   "400 Hz",   "500 Hz",
    "630 Hz",  "800 Hz",  "1000 Hz", "1250 Hz", "1600 Hz",  "2000 Hz",  "2500 Hz",  "3150 Hz",
    "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz", "10000 Hz", "12500 Hz", "16000 Hz", "20000 Hz"};

// Wraps the record's calls so that tests read like a host's queries. Set goes straight to the
// plug-in without a range check, which the tests with bad indices depend on.
class Parameters : public ::testing::Test {
 protected:
  void SetUp() override {
    effect = host.Create();
    ASSERT_NE(effect, nullptr);
    // The tests below count automate reports from zero, so nothing recorded during creation may
    // remain.
    host.ClearCalls();
  }
  std::string Name(int i) { return host.ParamText(effect, effGetParamName, i); }
  std::string Unit(int i) { return host.ParamText(effect, effGetParamLabel, i); }
  std::string Display(int i) { return host.ParamText(effect, effGetParamDisplay, i); }
  void Set(int i, float v) { effect->setParameter(effect, i, v); }
  float Get(int i) { return effect->getParameter(effect, i); }

  CPluginHost host;
  AEffect* effect = nullptr;
};

}  // namespace

// Bands start at 0.5, the middle of their range, shown as 0.00 dB. The other names are cut at
// eight characters, which is why the low cut name ends in a space.
TEST_F(Parameters, NamesUnitsAndDefaultsInHostOrder) {
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(Name(i), kBandNames[i]);
    EXPECT_EQ(Unit(i), "dB");
    EXPECT_EQ(Display(i), "0.00");
    EXPECT_EQ(Get(i), 0.5f);
  }
  struct Row {
    int index;
    const char* name;
    float value;
    const char* display;
  };
  const Row rows[] = {
      {HostIndex::INPUT_GAIN, "Input Ga", 0.5f, "1.0"},    {HostIndex::SCALE, "Scale", 0.0f, "+/-6 dB"},
      {HostIndex::LOW_CUT, "Low Cut ", 0.0f, "Out"},       {HostIndex::HIGH_QUALITY, "High Qua", 0.0f, "Off"},
      {HostIndex::OVERSAMPLING, "Oversamp", 0.0f, "OS x1"}, {HostIndex::BYPASS, "Bypass", 0.0f, "Off"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Name(row.index), row.name);
    EXPECT_EQ(Unit(row.index), "");
    EXPECT_EQ(Get(row.index), row.value);
    EXPECT_EQ(Display(row.index), row.display);
  }
}

// Each Set must produce one automate report, whether or not the value is changed on the way in.
// The nine Set calls here therefore account for the nine reports at the end; adding a call means
// raising that count.
TEST_F(Parameters, SetStoresThroughTheTagTableAndReportsBack) {
  Set(HostIndex::Band(0), 0.25f);
  EXPECT_EQ(Get(HostIndex::Band(0)), 0.25f);
  auto automate = host.CallsWith(audioMasterAutomate);
  ASSERT_EQ(automate.size(), 1u);
  EXPECT_EQ(automate[0].nIndex, HostIndex::Band(0));
  EXPECT_EQ(automate[0].fOpt, 0.25f);
  EXPECT_EQ(automate[0].pEffect, effect);

  Set(HostIndex::OVERSAMPLING, 1.0f);  // Oversampling, tag 37
  EXPECT_EQ(Display(HostIndex::OVERSAMPLING), "OS x8");
  EXPECT_EQ(Get(HostIndex::OVERSAMPLING), 1.0f);
  // Four factors share the range 0 to 1, so 0.5 lies halfway between index 1 and index 2. It is
  // taken as index 2, shown as x4 and read back as 2/3, not as the 0.5 that was sent.
  Set(HostIndex::OVERSAMPLING, 0.5f);
  EXPECT_EQ(Display(HostIndex::OVERSAMPLING), "OS x4");
  EXPECT_FLOAT_EQ(Get(HostIndex::OVERSAMPLING), 2.0f / 3.0f);
  Set(HostIndex::HIGH_QUALITY, 1.0f);  // High Quality, tag 38
  EXPECT_EQ(Display(HostIndex::HIGH_QUALITY), "On");
  Set(HostIndex::SCALE, 0.2f);  // Scale: any non-zero value is the wide range
  EXPECT_EQ(Get(HostIndex::SCALE), 1.0f);
  EXPECT_EQ(Display(HostIndex::SCALE), "+/-12 dB");
  // A band stores its position, not its decibels. 0.75 is half of the way from the middle to the
  // top: +6 dB on the 12 dB scale and, once the scale is narrowed below, +3 dB without a new Set.
  Set(HostIndex::Band(0), 0.75f);
  EXPECT_EQ(Display(HostIndex::Band(0)), "+6.00");
  Set(HostIndex::SCALE, 0.0f);
  EXPECT_EQ(Display(HostIndex::Band(0)), "+3.00");
  Set(HostIndex::Band(1), 0.0f);
  EXPECT_EQ(Display(HostIndex::Band(1)), "-6.00");
  // The displayed factor is twice the stored value, so 1.0 gives 2.0 and the default 0.5 gives
  // 1.0.
  Set(HostIndex::INPUT_GAIN, 1.0f);
  EXPECT_EQ(Display(HostIndex::INPUT_GAIN), "2.0");

  automate = host.CallsWith(audioMasterAutomate);
  ASSERT_EQ(automate.size(), 9u);
  EXPECT_EQ(automate[1].nIndex, HostIndex::OVERSAMPLING);
  EXPECT_EQ(automate[1].fOpt, 1.0f);
}

// A bad index must have no effect: reading gives 0, the text queries leave the buffer alone, and
// no automate report goes out. The list takes both neighbours of the valid range and the lowest
// int, where careless index arithmetic would overflow.
TEST_F(Parameters, IndicesOutsideTheTableAreIgnored) {
  for (int index : {-1, HostIndex::COUNT, 1000, std::numeric_limits<int>::min()}) {
    Set(index, 0.9f);
    EXPECT_EQ(Get(index), 0.0f);
    char buffer[16];
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
      std::memset(buffer, 0x7f, sizeof buffer);
      host.Dispatch(effect, opcode, index, 0, buffer);
      EXPECT_EQ(buffer[0], 0x7f) << "opcode " << opcode << " index " << index;
    }
  }
  EXPECT_TRUE(host.CallsWith(audioMasterAutomate).empty());
}

// Band values are neither clamped nor rejected, so 1.5 and NaN come back as stored.
TEST_F(Parameters, UnusualValuesReadBackAsStoredAndDisplaySafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Set(HostIndex::Band(5), 1.5f);
  EXPECT_EQ(Get(HostIndex::Band(5)), 1.5f);
  Set(HostIndex::Band(6), nan);
  EXPECT_TRUE(std::isnan(Get(HostIndex::Band(6))));
  Set(HostIndex::OVERSAMPLING, 7.0f);  // an index beyond the four factors
  const std::string text = Display(HostIndex::OVERSAMPLING);
  // Eight characters is the limit for a display text, so even an out-of-range value must not yield
  // a longer one.
  EXPECT_LE(text.size(), 8u);
  // Bands 5 and 6 still hold 1.5 and NaN here, so this loop formats those as well.
  for (int i = 0; i < HostIndex::COUNT; ++i) EXPECT_LE(Display(i).size(), 8u) << i;
}
