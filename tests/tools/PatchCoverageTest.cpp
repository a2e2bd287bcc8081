// SPDX-License-Identifier: GPL-3.0-or-later
// A textual patch that lost lines still loads (the plug-in applies what it
// finds), but graviq names the parameters the file did not set; with
// --strict that is an error and nothing is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

constexpr int kParams = 38;

// A whole state with every parameter away from its default.
const std::vector<std::string> g_vszSettings = {"-s", "Scale=+/-12 dB", "-s", "1000 Hz=+6", "-s", "63 Hz=-6",
                                                "-s", "Input Ga=1.5",   "-s", "Low Cut=In", "-s", "Oversamp=OS x4"};

// The text of the patch up to a parameter line, and that line cut after its
// first a_nKept characters.
std::string _CutInLine(std::string const& a_rszText, int a_nLine, size_t a_nKept) {
  size_t nAt = 0;
  for (int i = 0; i < a_nLine; ++i) nAt = a_rszText.find("\r\n", nAt) + 2;
  return a_rszText.substr(0, nAt + a_nKept);
}

std::string _Replaced(std::string a_szText, std::string const& a_rszFrom, std::string const& a_rszTo) {
  for (size_t nAt = 0; (nAt = a_szText.find(a_rszFrom, nAt)) != std::string::npos; nAt += a_rszTo.size())
    a_szText.replace(nAt, a_rszFrom.size(), a_rszTo);
  return a_szText;
}

// The line of a_szTag with a_szBytes put behind its value.
std::string _ValueSpoilt(std::string a_szText, std::string const& a_szTag, std::string const& a_szBytes) {
  const size_t nLine = a_szText.find("tag=\"" + a_szTag + "\"");
  a_szText.insert(a_szText.find("</param>", nLine), a_szBytes);
  return a_szText;
}

struct SCoverageCase {
  char const* szWhat;
  std::function<std::string(std::string const&)> fnDamage;
  std::vector<int> vnUnset;       // host indices
  std::vector<int> vnUnreadable;
};

std::ostream& operator<<(std::ostream& a_rStream, SCoverageCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

std::vector<int> _Range(int a_nFrom, int a_nTo) {
  std::vector<int> vnRange;
  for (int i = a_nFrom; i < a_nTo; ++i) vnRange.push_back(i);
  return vnRange;
}

// The patch's header has 6 lines; host index i is on line 6 + i (counting from 0).
const SCoverageCase g_aCases[] = {
    {"truncated in the middle of a value", [](std::string const& s) { return _CutInLine(s, 6 + 20, 22); },
     _Range(21, kParams), {20}},
    {"truncated in the middle of a tag", [](std::string const& s) { return _CutInLine(s, 6 + 20, 13); },
     _Range(20, kParams), {}},
    {"all lines joined into one", [](std::string const& s) { return _Replaced(s, "\r\n", ""); }, _Range(1, kParams), {}},
    {"line ends without CR", [](std::string const& s) { return _Replaced(s, "\r\n", "\n"); }, _Range(1, kParams), {}},
    // The plug-in reads a number followed by junk, but not from a value that is not UTF-8.
    {"truncated, and a value not UTF-8",
     [](std::string const& s) { return _ValueSpoilt(_ValueSpoilt(_CutInLine(s, 6 + 20, 13), "5", "\xFF"), "6", "x"); },
     _Range(20, kParams), {3}},
};

class PatchCoverage : public ::testing::TestWithParam<SCoverageCase> {
 protected:
  void SetUp() override {
    AudioWrite(_folder / "in.wav", Sine(440.0, 0.1, 44100, 0.2, 2));
    std::vector<std::string> vszArgs = {"state", "whole.txp"};
    vszArgs.insert(vszArgs.end(), g_vszSettings.begin(), g_vszSettings.end());
    ASSERT_EQ(GraviqRun(vszArgs, _folder.Path()).nStatus, 0);
    const SRun run = GraviqRun({"params"}, _folder.Path());
    for (SParamRow const& rRow : ParamsTableParse(run.szOut)) _vszNames.push_back(rRow.szName);
    ASSERT_EQ(_vszNames.size(), static_cast<size_t>(kParams));
  }
  std::string _Names(std::vector<int> const& a_rvnIndices) const {
    std::string szText;
    for (int nIndex : a_rvnIndices) szText += (szText.empty() ? "" : ", ") + _vszNames[static_cast<size_t>(nIndex)];
    return szText;
  }
  std::string _Expected(std::vector<int> const& a_rvnUnset, std::vector<int> const& a_rvnUnreadable) const {
    std::string szText = "cut.txp leaves " + std::to_string(a_rvnUnset.size()) + " of the 38 parameters unset (they keep "
                         "their values): " + _Names(a_rvnUnset);
    if (!a_rvnUnreadable.empty()) szText += "; it has no readable value for " + _Names(a_rvnUnreadable) + " (the plug-in sets 0)";
    return szText;
  }
  CScratchFolder _folder;
  std::vector<std::string> _vszNames;
};

TEST_P(PatchCoverage, WarnsAndStrictRefuses) {
  SCoverageCase const& rCase = GetParam();
  FileWrite(_folder / "cut.txp", rCase.fnDamage(FileText(_folder / "whole.txp")));
  const std::string szExpected = _Expected(rCase.vnUnset, rCase.vnUnreadable);

  SRun run = GraviqRun({"render", "in.wav", "out.wav", "-q", "-l", "cut.txp"}, _folder.Path());
  EXPECT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_EQ(run.szErr, "graviq: warning: " + szExpected + "\n");
  EXPECT_TRUE(std::filesystem::exists(_folder / "out.wav"));

  run = GraviqRun({"render", "in.wav", "strict.wav", "-l", "cut.txp", "--strict"}, _folder.Path());
  EXPECT_EQ(run.nStatus, 1);
  EXPECT_EQ(run.szErr, "graviq: " + szExpected + " (--strict)\n");
  EXPECT_EQ(run.szOut, "");
  EXPECT_FALSE(std::filesystem::exists(_folder / "strict.wav"));
}

INSTANTIATE_TEST_SUITE_P(Damage, PatchCoverage, ::testing::ValuesIn(g_aCases), SCaseName());

// A whole patch, and a preset in another form, load without a word.
TEST_F(PatchCoverage, AWholePatchLoadsSilently) {
  for (bool bStrict : {false, true}) {
    std::vector<std::string> vszArgs = {"render", "in.wav", "out.wav", "-q", "-l", "whole.txp"};
    if (bStrict) vszArgs.push_back("--strict");
    const SRun run = GraviqRun(vszArgs, _folder.Path());
    EXPECT_EQ(run.nStatus, 0) << run.szErr;
    EXPECT_EQ(run.szErr, "");
  }
}

}  // namespace
}  // namespace GraviqTest
