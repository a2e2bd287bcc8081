// SPDX-License-Identifier: GPL-3.0-or-later
// Settings in a person's units reach the plug-in as the normalised values a
// host would send, read back through "graviq params".

#include <gtest/gtest.h>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

// Each case runs "graviq params" with a few options in a scratch folder, parses the printed table
// and checks one row, picked by index, for its normalised value and its display text. The
// parameterised test does this for dB bands, gains, switches and choices, with names spelled in
// several ways. A separate test then sets a single band and checks that the other rows still hold
// their defaults. Both rely on a table of 38 rows in a fixed order.
struct SSettingCase {
  std::vector<std::string> vszArgs;
  int nIndex;
  double fExpected;
  char const* szDisplay;
};

std::ostream& operator<<(std::ostream& a_rStream, SSettingCase const& a_rCase) {
  for (std::string const& rszArg : a_rCase.vszArgs) a_rStream << rszArg << " ";
  return a_rStream;
}

class SettingsReachThePlugin : public ::testing::TestWithParam<SSettingCase> {};

TEST_P(SettingsReachThePlugin, AsNormalisedValues) {
  SSettingCase const& rCase = GetParam();
  CScratchFolder folder;
  std::vector<std::string> vszArgs = {"params"};
  vszArgs.insert(vszArgs.end(), rCase.vszArgs.begin(), rCase.vszArgs.end());
  const SRun run = GraviqRun(vszArgs, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const std::vector<SParamRow> vRows = ParamsTableParse(run.szOut);
  // An assertion that ends the test, because the rows are indexed below without a bounds check.
  ASSERT_EQ(vRows.size(), 38u) << run.szOut;
  EXPECT_NEAR(vRows[static_cast<size_t>(rCase.nIndex)].fValue, rCase.fExpected, 2e-6);
  EXPECT_EQ(vRows[static_cast<size_t>(rCase.nIndex)].szDisplay, rCase.szDisplay);
}

// The expected values follow from each row's range. With the default Scale a band spans -6 to +6
// dB, so -3 dB gives (-3 + 6) / 12 = 0.25; at +/-12 dB, +6 gives (6 + 12) / 24 = 0.75. Gain spans
// 0 to 2, so 1.5 gives 0.75, and the four oversampling choices sit at 0, 1/3, 2/3 and 1.
INSTANTIATE_TEST_SUITE_P(
    Units, SettingsReachThePlugin,
    ::testing::Values(
        SSettingCase{{"-s", "1000 Hz=+6"}, 18, 1.0, "+6.00"},
        // A band's dB are read within the Scale given on the same line, wherever it stands.
        SSettingCase{{"-s", "1000 Hz=+6", "-s", "Scale=+/-12 dB"}, 18, 0.75, "+6.00"},
        SSettingCase{{"--set", "20000Hz=-3dB"}, 31, 0.25, "-3.00"},
        SSettingCase{{"-s", "15 hz = -1.5 dB"}, 0, 0.375, "-1.50"},
        SSettingCase{{"-s", "Input Ga=1.5"}, 32, 0.75, "1.5"},
        SSettingCase{{"-s", "Input Gain=0.5"}, 32, 0.25, "0.5"},
        SSettingCase{{"-s", "Scale=+/-12dB"}, 33, 1.0, "+/-12 dB"},
        SSettingCase{{"-s", "Low Cut=In"}, 34, 1.0, "In"},
        SSettingCase{{"-s", "High Quality=on"}, 35, 1.0, "On"},
        SSettingCase{{"-s", "oversamp=os x2"}, 36, 1.0 / 3.0, "OS x2"},
        SSettingCase{{"-s", "Oversamp=OS x4"}, 36, 2.0 / 3.0, "OS x4"},
        SSettingCase{{"-s", "Oversamp=OS x8", "-s", "Oversamp=OS x1"}, 36, 0.0, "OS x1"},
        SSettingCase{{"-s", "37=On"}, 37, 1.0, "On"},
        SSettingCase{{"--norm", "18=0.3"}, 18, 0.3, "-2.40"},
        SSettingCase{{"-n", "Oversamp=1"}, 36, 1.0, "OS x8"}),
                         SCaseName());

TEST(Settings, UntouchedParametersKeepTheirDefaults) {
  CScratchFolder folder;
  const SRun run = GraviqRun({"params", "-s", "1000 Hz=+3"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const std::vector<SParamRow> vRows = ParamsTableParse(run.szOut);
  ASSERT_EQ(vRows.size(), 38u);
  for (size_t i = 0; i < 33; ++i) {
    // +3 dB in the default range is (3 + 6) / 12 = 0.75; an untouched band at 0 dB, like a gain of
    // 1, sits in the middle at 0.5.
    const double fExpected = i == 18 ? 0.75 : 0.5;
    EXPECT_DOUBLE_EQ(vRows[i].fValue, fExpected) << vRows[i].szName;
  }
  for (size_t i = 33; i < 38; ++i) EXPECT_DOUBLE_EQ(vRows[i].fValue, 0.0) << vRows[i].szName;
  EXPECT_EQ(vRows[34].szName, "Low Cut");
  EXPECT_EQ(vRows[35].szName, "High Qua");
}

}  // namespace
}  // namespace GraviqTest
