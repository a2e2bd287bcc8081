// SPDX-License-Identifier: GPL-3.0-or-later
// graviq state and --load: a state saved from command-line settings renders
// exactly like those settings, presets in FXP form load, and LV2 presets are
// written for the plug-in's LV2 edition alone (tests/lv2 has hosts read them).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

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

// The bundle: a manifest naming the preset file, and the preset with its
// label, one port value per control input (exact: -4 dB is no three-decimal
// patch value) and the patch as the plug-in's state. Written again over
// itself, it is replaced.
TEST(State, AnLV2PresetHoldsEveryPortAndThePatch) {
  CScratchFolder folder;
  const std::vector<std::string> vszArgs = _With({"state", "My EQ.lv2"}, {"-s", "1000 Hz=-4", "-s", "Low Cut=In"});
  for (int nPass = 0; nPass < 2; ++nPass) {
    const SRun run = GraviqRun(vszArgs, folder.Path());
    ASSERT_EQ(run.nStatus, 0) << run.szErr;
    EXPECT_EQ(run.szOut, "wrote My EQ.lv2\n");
  }
  EXPECT_EQ(folder.Listing(),
            (std::set<std::string>{"My EQ.lv2", "My EQ.lv2/My_EQ.ttl", "My EQ.lv2/manifest.ttl"}));
  const std::string szManifest = FileText(folder / "My EQ.lv2/manifest.ttl");
  const std::string szPreset = FileText(folder / "My EQ.lv2/My_EQ.ttl");
  EXPECT_NE(szManifest.find("<My_EQ.ttl>\n  a pset:Preset ;\n  lv2:appliesTo <urn:orvane:mavix-graviq:Mg7x> ;\n"
                            "  rdfs:seeAlso <My_EQ.ttl> ."),
            std::string::npos)
      << szManifest;
  EXPECT_NE(szPreset.find("rdfs:label \"My EQ\""), std::string::npos) << szPreset;
  const std::regex port("lv2:symbol \"([a-z0-9_]+)\" ; pset:value ([^\\s]+)");
  std::map<std::string, std::string> values;
  for (auto it = std::sregex_iterator(szPreset.begin(), szPreset.end(), port); it != std::sregex_iterator(); ++it)
    values[(*it)[1]] = (*it)[2];
  EXPECT_EQ(values.size(), 38u);
  EXPECT_EQ(values["band_1000hz"], "-4.0");
  EXPECT_EQ(values["band_15hz"], "0.0");
  EXPECT_EQ(values["low_cut"], "1.0");
  EXPECT_EQ(values["scale"], "0.0");
  EXPECT_EQ(values["enabled"], "1.0");
  EXPECT_EQ(values["input_gain"], "1.0");
  EXPECT_NE(szPreset.find("<urn:orvane:mavix-graviq:Mg7x#patch> \"<patch_format>textual</patch_format>\\r\\n"),
            std::string::npos)
      << szPreset;
}

struct SPresetRefusal {
  char const* szName;
  std::vector<std::string> vszArgs;
  std::string szExisting;  // a file put at x.lv2/manifest.ttl first, if any
  std::string szError;
};

std::ostream& operator<<(std::ostream& a_rOut, SPresetRefusal const& a_rCase) { return a_rOut << a_rCase.szName; }

class StatePresetRefused : public ::testing::TestWithParam<SPresetRefusal> {};

// Refused before anything is written, and what was there stays.
TEST_P(StatePresetRefused, WritesNothing) {
  SPresetRefusal const& rCase = GetParam();
  CScratchFolder folder;
  if (!rCase.szExisting.empty()) {
    std::filesystem::create_directory(folder / "x.lv2");
    FileWrite(folder / "x.lv2/manifest.ttl", rCase.szExisting);
  }
  const std::set<std::string> before = folder.Listing();
  const SRun run = GraviqRun(_With({"state", "x.lv2"}, rCase.vszArgs), folder.Path());
  EXPECT_EQ(run.nStatus, 1);
  EXPECT_NE(run.szErr.find(rCase.szError), std::string::npos) << run.szErr;
  EXPECT_EQ(folder.Listing(), before);
  if (!rCase.szExisting.empty()) {
    EXPECT_EQ(FileText(folder / "x.lv2/manifest.ttl"), rCase.szExisting);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatePresetRefused,
    ::testing::Values(
        SPresetRefusal{"another plug-in", {"--plugin", GRAVIQ_FAKE_RATE}, "",
                       "graviq knows the LV2 edition of 'Mg7x' (urn:orvane:mavix-graviq:Mg7x) alone, and the "
                       "plug-in is 'Fakr'"},
        SPresetRefusal{"a plug-in bundle",
                       {},
                       "<urn:x> a lv2:Plugin ; lv2:binary <x.so> .\n",
                       "will not write into x.lv2: it holds something other than an LV2 preset"}),
    SCaseName());

}  // namespace
}  // namespace GraviqTest
