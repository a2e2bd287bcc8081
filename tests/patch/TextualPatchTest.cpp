// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ExpectedTexts.h"
#include "FakeDevice.h"

using namespace MavixTest;
using Mavix::StrA;

namespace {

// The format line is there for completeness only: several accepted cases below leave it out and
// start with the ID.
const std::string kHead = "<patch_format>textual</patch_format>\r\n<plugin_id>1298610040</plugin_id>\r\n";

// Takes tag and value as text, so that cases can pass empty, overflowing or non-numeric input in
// an otherwise regular line.
std::string Line(const std::string& a_szTag, const std::string& a_szValue) {
  return "<param tag=\"" + a_szTag + "\" >" + a_szValue + "</param>\r\n";
}

// Counts CR LF pairs and resumes two characters on, behind each pair. A last line without a line
// end is not counted, so 44 also means that the final line is closed.
size_t CountLines(const std::string& a_szText) {
  size_t n = 0;
  for (size_t p = a_szText.find("\r\n"); p != std::string::npos; p = a_szText.find("\r\n", p + 2)) ++n;
  return n;
}

}  // namespace

TEST(TextualPatchExport, NewInstanceWritesThe44LineText) {
  CFakeDevice device;
  const StrA szState = device.TXPExport(false);
  EXPECT_EQ(szState, NewInstanceText(false));
  // 38 of the 44 lines are parameters, which leaves 6 for the header.
  EXPECT_EQ(CountLines(szState), 44u);
  EXPECT_EQ(szState.substr(szState.size() - 2), "\r\n");
  EXPECT_EQ(device.TXPExport(true), NewInstanceText(true));
}

// Values are rounded and not cut off: 0.12345 becomes 0.123 and 0.9996 becomes 1.000. Tag 37 is
// written as its plain index 2, not as the normalised 2/3.
TEST(TextualPatchExport, WritesPlainValuesToThreeDecimalsInHostOrder) {
  CFakeDevice device;
  device.ParamValueSet(37, 2.0f, false);  // oversampling by 4
  device.ParamValueSet(7, 0.12345f, false);
  device.ParamValueSet(8, 0.9996f, false);
  device.ParamValueSet(39, 1.0f, false);
  const StrA szText = device.TXPExport(false);
  EXPECT_EQ(CountLines(szText), 44u);
  for (const std::string& szLine :
       {Line("37", "2.000"), Line("7", "0.123"), Line("8", "1.000"), Line("39", "1.000")})
    EXPECT_NE(szText.find(szLine), std::string::npos) << szLine;
  // Host order differs from tag order: 38 stands before 37, and 39 comes after both.
  EXPECT_LT(szText.find(Line("38", "0.000")), szText.find(Line("37", "2.000")));
  EXPECT_LT(szText.find(Line("37", "2.000")), szText.find(Line("39", "1.000")));
}

// An editor may add lines of its own, so the text cannot be compared as a whole. What must hold is
// that the header comes first and the parameter block comes last, both unchanged.
TEST(TextualPatchExport, WithAnEditorObjectKeepsHeaderFirstAndParametersLast) {
  CFakeDevice device(true);
  ASSERT_NE(device.EditorObject(), nullptr);
  const std::string szExpected = NewInstanceText(true);
  const std::string szText = device.TXPExport(true);
  // All that stands before the first parameter line counts as header.
  const size_t cbHeader = szExpected.find("<param ");
  EXPECT_EQ(szText.substr(0, cbHeader), szExpected.substr(0, cbHeader));
  const size_t cbParams = szExpected.size() - cbHeader;
  // Stops the test before the subtraction below could wrap around in size_t. It also means that
  // the header and the parameter block cannot overlap in the text.
  ASSERT_GE(szText.size(), szExpected.size());
  EXPECT_EQ(szText.substr(szText.size() - cbParams), szExpected.substr(cbHeader));
}

TEST(TextualPatchApply, RestoresEveryParameterToThreeDecimals) {
  // The fixed seed gives the same values on each run with the same standard library, so a failing
  // round can be repeated.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int nRound = 0; nRound < 20; ++nRound) {
    CFakeDevice source;
    for (int nTag = 2; nTag <= 34; ++nTag) source.ParamValueSet(nTag, unit(rng), false);
    // The four switches get exactly 0 or 1, because an odd fraction would not have to survive the
    // store or the text.
    for (int nTag : {35, 36, 38, 39}) source.ParamValueSet(nTag, unit(rng) < 0.5f ? 0.0f : 1.0f, false);
    // Goes through the oversampling indices 0 to 3, five times each in 20 rounds.
    source.ParamValueSet(37, static_cast<float>(nRound % 4), false);

    CFakeDevice target;
    // The export and the apply get the same preset flag, which changes with each round so that
    // both kinds are covered.
    ASSERT_TRUE(target.PluginChunkSet_TXP(source.TXPExport(nRound % 2 == 0), nRound % 2 == 0));
    ASSERT_EQ(target.vSets.size(), 38u);
    // The text holds plain values. Stored as normalised, an index such as 2 would lie outside the
    // range 0 to 1.
    for (const SParamSet& rSet : target.vSets) EXPECT_FALSE(rSet.bNormalised);
    for (int nTag = 2; nTag <= 39; ++nTag) {
      const float fWant = source.ParamValueGet(nTag, false);
      // Continuous values come back rounded to three decimals: 0.12345 times 1000 is 123.45, which
      // rounds to 123 and gives 0.123. Switches and the index are whole numbers, so they must come
      // back exactly.
      if (nTag <= 34)
        EXPECT_NEAR(target.ParamValueGet(nTag, false), std::round(fWant * 1000.0f) / 1000.0f, 1e-6f) << nTag;
      else
        EXPECT_EQ(target.ParamValueGet(nTag, false), fWant) << nTag;
    }
  }
}

// bAccepted and vSets are independent: a text can be accepted and still store nothing, as with a
// header alone or a negative tag.
struct SApplyCase {
  const char* szWhat;
  std::string szText;
  bool bAccepted;
  std::vector<std::pair<int, float>> vSets;  // expected ParamValueSet calls, in order
};

class TextualPatchApplyCases : public ::testing::TestWithParam<SApplyCase> {};

// Compares the stores call by call, so order and repeats matter too. A line whose value cannot be
// read is not skipped but stored as 0, as the case with the empty value shows.
TEST_P(TextualPatchApplyCases, AppliesExactlyTheReadableLines) {
  const SApplyCase& c = GetParam();
  CFakeDevice device;
  EXPECT_EQ(device.PluginChunkSet_TXP(StrA(c.szText), false), c.bAccepted);
  // Must hold before the loop, which uses the same index for both vectors.
  ASSERT_EQ(device.vSets.size(), c.vSets.size());
  for (size_t i = 0; i < c.vSets.size(); ++i) {
    EXPECT_EQ(device.vSets[i].nTag, c.vSets[i].first) << i;
    EXPECT_FLOAT_EQ(device.vSets[i].fValue, c.vSets[i].second) << i;
    EXPECT_FALSE(device.vSets[i].bNormalised);
  }
}

// The ID is compared as text and not as a number, so a blank or a leading zero is enough for a
// refusal although the number would be the same. The element name is case-sensitive, the element
// has to be closed, and only the first one counts even if a later one would match. A refused text
// stores nothing, however good its parameter lines are.
INSTANTIATE_TEST_SUITE_P(
    Refused, TextualPatchApplyCases,
    ::testing::Values(
        SApplyCase{"empty", "", false, {}},
        SApplyCase{"no plugin_id", "<patch_format>textual</patch_format>\r\n" + Line("5", "0.25"), false, {}},
        SApplyCase{"wrong ID", "<plugin_id>1298610041</plugin_id>\r\n" + Line("5", "0.25"), false, {}},
        SApplyCase{"other plug-in", "<plugin_id>1096967012</plugin_id>\r\n" + Line("5", "0.25"), false, {}},
        SApplyCase{
            "blank before ID", "<plugin_id> 1298610040</plugin_id>\r\n" + Line("5", "0.25"), false, {}},
        SApplyCase{"blank after ID", "<plugin_id>1298610040 </plugin_id>\r\n" + Line("5", "0.25"), false, {}},
        SApplyCase{
            "ID with leading zero", "<plugin_id>01298610040</plugin_id>\r\n" + Line("5", "0.25"), false, {}},
        SApplyCase{"ID never closed", "<plugin_id>1298610040", false, {}},
        SApplyCase{"ID of the 36 marker bytes alone", "<patch_format>textual</patch_format>", false, {}},
        SApplyCase{"first plugin_id wins",
                   "<plugin_id>1</plugin_id><plugin_id>1298610040</plugin_id>\r\n",
                   false,
                   {}},
        SApplyCase{"case differs", "<PLUGIN_ID>1298610040</PLUGIN_ID>\r\n" + Line("5", "0.25"), false, {}}));

// Once the ID matches, nothing in the lines makes the text fail. The ID element may have
// attributes and may even follow the parameters, so it is looked for in the whole text. Tag text
// that is no number, or too large for int, is stored under tag 0, while negative and empty tags
// are dropped. A number is read as far as it goes, so "0.25xyz" gives 0.25, but "1e50" and invalid
// UTF-8 give 0. Unknown tags such as 40 are passed on.
INSTANTIATE_TEST_SUITE_P(
    Accepted, TextualPatchApplyCases,
    ::testing::Values(
        SApplyCase{"ID line and parameter lines only",
                   kHead + Line("5", "0.250") + Line("37", "2.000"),
                   true,
                   {{5, 0.25f}, {37, 2.0f}}},
        SApplyCase{"ID element with attributes",
                   "<plugin_id kind=\"vst\">1298610040</plugin_id>\r\n" + Line("6", "0.1"),
                   true,
                   {{6, 0.1f}}},
        SApplyCase{"no parameter lines", kHead, true, {}},
        SApplyCase{"LF line ends make one piece",
                   "<plugin_id>1298610040</plugin_id>\n<param tag=\"5\" >0.250</param>\n"
                   "<param tag=\"6\" >0.750</param>\n",
                   true,
                   {{5, 0.25f}}},
        SApplyCase{"empty value", kHead + Line("5", ""), true, {{5, 0.0f}}},
        SApplyCase{"no value marker", kHead + "tag=\"5\" 0.5\r\n", true, {{5, 0.0f}}},
        SApplyCase{"tag text not a number", kHead + Line("abc", "0.5"), true, {{0, 0.5f}}},
        SApplyCase{"negative tag", kHead + Line("-3", "0.5"), true, {}},
        SApplyCase{"tag out of int range", kHead + Line("99999999999", "0.5"), true, {{0, 0.5f}}},
        SApplyCase{"empty tag text", kHead + Line("", "0.5"), true, {}},
        SApplyCase{"trailing junk in value", kHead + Line("5", "0.25xyz"), true, {{5, 0.25f}}},
        SApplyCase{"blank before value", kHead + Line("5", " 0.75"), true, {{5, 0.75f}}},
        SApplyCase{"value out of float range", kHead + Line("5", "1e50"), true, {{5, 0.0f}}},
        SApplyCase{"value not UTF-8",
                   kHead + Line("5", "0.5\xC0\x80") + Line("6", "\xFF") + Line("7", "0.5"),
                   true,
                   {{5, 0.0f}, {6, 0.0f}, {7, 0.5f}}},
        SApplyCase{"unknown tag passed on", kHead + Line("40", "0.3"), true, {{40, 0.3f}}},
        SApplyCase{
            "same tag twice", kHead + Line("5", "0.1") + Line("5", "0.9"), true, {{5, 0.1f}, {5, 0.9f}}},
        SApplyCase{"any order, blank and foreign lines",
                   kHead + "\r\n" + Line("9", "0.9") + "<foo>bar</foo>\r\n\r\n" + Line("3", "0.3"),
                   true,
                   {{9, 0.9f}, {3, 0.3f}}},
        SApplyCase{"last line without line end", kHead + "<param tag=\"4\" >0.4</param>", true, {{4, 0.4f}}},
        SApplyCase{"ID element after the parameters",
                   Line("5", "0.5") + "<plugin_id>1298610040</plugin_id>",
                   true,
                   {{5, 0.5f}}}));

// Both lines are stored in text order, so the value 0.9 replaces 0.1 and remains.
TEST(TextualPatchApply, LaterLineOfTheSameTagWins) {
  CFakeDevice device;
  ASSERT_TRUE(device.PluginChunkSet_TXP(StrA(kHead + Line("5", "0.1") + Line("5", "0.9")), true));
  EXPECT_FLOAT_EQ(device.ParamValueGet(5, false), 0.9f);
}

// The refusal and the success use the same device, so this also shows that a refused text does not
// keep a later good one from being applied.
TEST(TextualPatchApply, WithAnEditorObjectAppliesAndRefusesAlike) {
  CFakeDevice device(true);
  EXPECT_FALSE(device.PluginChunkSet_TXP(StrA("<plugin_id>1</plugin_id>\r\n" + Line("5", "0.1")), true));
  EXPECT_TRUE(device.vSets.empty());
  EXPECT_TRUE(device.PluginChunkSet_TXP(StrA(kHead + Line("5", "0.1")), true));
  EXPECT_FLOAT_EQ(device.ParamValueGet(5, false), 0.1f);
}
