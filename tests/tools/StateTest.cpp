// graviq state and --load: a state saved from command-line settings renders
// exactly like those settings, and presets in FXP form load.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "GraviqRun.h"
#include "PatchFixtures.h"

namespace GraviqTest {
namespace {

// Values that survive the patch text's three decimals unchanged.
const std::vector<std::string> g_vszSettings = {
    "-s", "Scale=+/-12 dB", "-s", "1000 Hz=+6", "-s",       "63 Hz=-6",   "-s", "12500 Hz=+9",
    "-s", "Input Ga=1.5",   "-s", "Low Cut=In", "-s",       "High Qua=On", "-s", "Oversamp=OS x4"};

std::vector<std::string> _With(std::vector<std::string> a_vszArgs, std::vector<std::string> const& a_rvszMore) {
  a_vszArgs.insert(a_vszArgs.end(), a_rvszMore.begin(), a_rvszMore.end());
  return a_vszArgs;
}

TEST(State, SavedStateRendersLikeItsSettings) {
  CScratchFolder folder;
  SAudio input = Sine(997.0, 0.2, 48000, 1.0, 2);
  for (size_t i = 0; i < input.vfSamples.size(); i += 2) input.vfSamples[i] *= -0.5f;  // channels differ
  AudioWrite(folder / "in.wav", input);

  SRun run = GraviqRun(_With({"render", "in.wav", "direct.wav", "-q"}, g_vszSettings), folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  run = GraviqRun(_With({"state", "setting.txp"}, g_vszSettings), folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_EQ(run.szOut, "wrote setting.txp\n");
  const std::string szText = FileText(folder / "setting.txp");
  EXPECT_EQ(szText.rfind("<patch_format>textual</patch_format>\r\n", 0), 0u) << szText;
  EXPECT_NE(szText.back(), '\0');

  run = GraviqRun({"render", "in.wav", "loaded.wav", "-q", "--load", "setting.txp"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const SAudio direct = AudioRead(folder / "direct.wav"), loaded = AudioRead(folder / "loaded.wav");
  ASSERT_EQ(direct.vfSamples.size(), input.vfSamples.size());
  EXPECT_TRUE(direct.vfSamples == loaded.vfSamples) << "the loaded state renders differently";
  EXPECT_FALSE(direct.vfSamples == input.vfSamples) << "the settings changed nothing";
}

// Settings after a loaded patch change it further; the patch goes first
// wherever it stands.
TEST(State, SettingsApplyAfterALoadedPatch) {
  CScratchFolder folder;
  ASSERT_EQ(GraviqRun(_With({"state", "s.txp"}, g_vszSettings), folder.Path()).nStatus, 0);
  const SRun run = GraviqRun({"params", "-s", "1000 Hz=-12", "--load", "s.txp"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const std::vector<SParamRow> vRows = ParamsTableParse(run.szOut);
  ASSERT_EQ(vRows.size(), 38u);
  EXPECT_DOUBLE_EQ(vRows[18].fValue, 0.0);
  EXPECT_DOUBLE_EQ(vRows[6].fValue, 0.25);
  EXPECT_EQ(vRows[36].szDisplay, "OS x4");
}


TEST(State, AnFxpPresetLoads) {
  CScratchFolder folder;
  // Tags: 20 is the 1000 Hz band, 35 Scale, 37 Oversampling (its plain value is the index).
  const MavixTest::Bytes fxp =
      MavixTest::Fxp(MavixTest::kOwnID, MavixTest::Record({{20, 0.75f}, {35, 1.0f}, {37, 2.0f}, {36, 1.0f}}));
  FileWrite(folder / "preset.fxp", std::string(fxp.begin(), fxp.end()));
  const SRun run = GraviqRun({"params", "--load", "preset.fxp"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const std::vector<SParamRow> vRows = ParamsTableParse(run.szOut);
  ASSERT_EQ(vRows.size(), 38u);
  EXPECT_DOUBLE_EQ(vRows[18].fValue, 0.75);
  EXPECT_EQ(vRows[18].szDisplay, "+6.00");
  EXPECT_EQ(vRows[33].szDisplay, "+/-12 dB");
  EXPECT_EQ(vRows[34].szDisplay, "In");
  EXPECT_EQ(vRows[36].szDisplay, "OS x4");
}

}  // namespace
}  // namespace GraviqTest
