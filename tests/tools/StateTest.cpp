// graviq state and --load: a state saved from command-line settings renders
// exactly like those settings, and presets in FXP form load.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "GraviqRun.h"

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
  CScratchFolder cFolder;
  SAudio sInput = Sine(997.0, 0.2, 48000, 1.0, 2);
  for (size_t i = 0; i < sInput.vfSamples.size(); i += 2) sInput.vfSamples[i] *= -0.5f;  // channels differ
  AudioWrite(cFolder / "in.wav", sInput);

  SRun sRun = GraviqRun(_With({"render", "in.wav", "direct.wav", "-q"}, g_vszSettings), cFolder.Path());
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  sRun = GraviqRun(_With({"state", "setting.txp"}, g_vszSettings), cFolder.Path());
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  EXPECT_EQ(sRun.szOut, "wrote setting.txp\n");
  const std::string szText = FileText(cFolder / "setting.txp");
  EXPECT_EQ(szText.rfind("<patch_format>textual</patch_format>\r\n", 0), 0u) << szText;
  EXPECT_NE(szText.back(), '\0');

  sRun = GraviqRun({"render", "in.wav", "loaded.wav", "-q", "--load", "setting.txp"}, cFolder.Path());
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  const SAudio sDirect = AudioRead(cFolder / "direct.wav"), sLoaded = AudioRead(cFolder / "loaded.wav");
  ASSERT_EQ(sDirect.vfSamples.size(), sInput.vfSamples.size());
  EXPECT_TRUE(sDirect.vfSamples == sLoaded.vfSamples) << "the loaded state renders differently";
  EXPECT_FALSE(sDirect.vfSamples == sInput.vfSamples) << "the settings changed nothing";
}

// Settings after a loaded patch change it further; the patch goes first
// wherever it stands.
TEST(State, SettingsApplyAfterALoadedPatch) {
  CScratchFolder cFolder;
  ASSERT_EQ(GraviqRun(_With({"state", "s.txp"}, g_vszSettings), cFolder.Path()).nStatus, 0);
  const SRun sRun = GraviqRun({"params", "-s", "1000 Hz=-12", "--load", "s.txp"}, cFolder.Path());
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  const std::vector<SParamRow> vRows = ParamsTableParse(sRun.szOut);
  ASSERT_EQ(vRows.size(), 38u);
  EXPECT_DOUBLE_EQ(vRows[18].fValue, 0.0);
  EXPECT_DOUBLE_EQ(vRows[6].fValue, 0.25);
  EXPECT_EQ(vRows[36].szDisplay, "OS x4");
}

void _PutBE(std::string& a_rszBytes, size_t a_nOffset, uint32_t a_nValue) {
  for (int i = 0; i < 4; ++i) a_rszBytes[a_nOffset + i] = static_cast<char>((a_nValue >> (24 - 8 * i)) & 0xff);
}
void _AppendLE(std::string& a_rszBytes, uint32_t a_nValue) {
  for (int i = 0; i < 4; ++i) a_rszBytes += static_cast<char>((a_nValue >> (8 * i)) & 0xff);
}
uint32_t _Bits(float a_fValue) {
  uint32_t nBits = 0;
  std::memcpy(&nBits, &a_fValue, sizeof nBits);
  return nBits;
}

// An opaque-chunk FXP around a binary patch record: format version 1, a
// UTF-32 name, the marker entry (-1, 0.0), then (tag, plain value) pairs.
std::string FxpMake(uint32_t a_nPluginId, std::vector<std::pair<int, float>> const& a_rvEntries) {
  std::string szRecord;
  _AppendLE(szRecord, 1);
  for (int i = 0; i < 32; ++i) _AppendLE(szRecord, i < 4 ? static_cast<uint32_t>("Test"[i]) : 0u);
  _AppendLE(szRecord, static_cast<uint32_t>(-1));
  _AppendLE(szRecord, _Bits(0.0f));
  for (auto const& [nTag, fValue] : a_rvEntries) {
    _AppendLE(szRecord, static_cast<uint32_t>(nTag));
    _AppendLE(szRecord, _Bits(fValue));
  }
  std::string szFxp(60, '\0');
  std::memcpy(szFxp.data(), "CcnK", 4);
  _PutBE(szFxp, 4, static_cast<uint32_t>(52 + szRecord.size()));
  std::memcpy(szFxp.data() + 8, "FPCh", 4);
  _PutBE(szFxp, 12, 1);
  _PutBE(szFxp, 16, a_nPluginId);
  _PutBE(szFxp, 20, 1);
  _PutBE(szFxp, 24, 1);
  _PutBE(szFxp, 56, static_cast<uint32_t>(szRecord.size()));
  return szFxp + szRecord;
}

constexpr uint32_t kGraviqId = ('M' << 24) | ('g' << 16) | ('7' << 8) | 'x';

TEST(State, AnFxpPresetLoads) {
  CScratchFolder cFolder;
  // Tags: 20 is the 1000 Hz band, 35 Scale, 37 Oversampling (its plain value is the index).
  FileWrite(cFolder / "preset.fxp", FxpMake(kGraviqId, {{20, 0.75f}, {35, 1.0f}, {37, 2.0f}, {36, 1.0f}}));
  const SRun sRun = GraviqRun({"params", "--load", "preset.fxp"}, cFolder.Path());
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  const std::vector<SParamRow> vRows = ParamsTableParse(sRun.szOut);
  ASSERT_EQ(vRows.size(), 38u);
  EXPECT_DOUBLE_EQ(vRows[18].fValue, 0.75);
  EXPECT_EQ(vRows[18].szDisplay, "+6.00");
  EXPECT_EQ(vRows[33].szDisplay, "+/-12 dB");
  EXPECT_EQ(vRows[34].szDisplay, "In");
  EXPECT_EQ(vRows[36].szDisplay, "OS x4");
}

}  // namespace
}  // namespace GraviqTest
