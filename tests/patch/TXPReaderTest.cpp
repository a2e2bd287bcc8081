// SPDX-License-Identifier: GPL-3.0-or-later
// The textual patch reader in both strictness modes: what the set-chunk makes
// of a text (its lines, in order, and the values it applies) and whether the
// strict check before an LV2 state is restored takes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ExpectedTexts.h"
#include "patch/TXPReader.h"
#include "shell/TagTable.h"

using Mavix::StrA;
using Mavix::TXP::eStrictness;
using Mavix::TXP::PatchRead;
using Mavix::TXP::SPatchReading;

namespace {

// Both header lines end in CR LF, the line end the reader splits at. They are kept apart so that
// cases can leave out or move either one.
const std::string kFormat = "<patch_format>textual</patch_format>\r\n";
const std::string kOurID = "<plugin_id>1298610040</plugin_id>\r\n";
const std::string kHead = kFormat + kOurID;

// Builds a line as the export writes it, including the blank before the closing bracket. Tag and
// value are strings, so cases can put in text that is no number.
std::string Line(const std::string& a_szTag, const std::string& a_szValue) {
  return "<param tag=\"" + a_szTag + "\" >" + a_szValue + "</param>\r\n";
}

// What the reader should make of one parameter line. An unreadable value goes with 0.0, which is
// why bReadable is needed to tell it from a real zero.
struct SLine {
  int nTag;
  float fValue;
  bool bReadable;
};

// vLines is filled in even where bLenientTakes is false, because the lenient reading lists lines
// whatever its verdict. Each text the strict mode takes is also taken by the lenient one, and new
// cases should keep to that.
struct SReadCase {
  const char* szWhat;
  std::string szText;
  bool bLenientTakes;
  std::vector<SLine> vLines;  // the lenient reading's lines
  bool bStrictTakes;
};

// The expected value for the text "nan", which the lenient mode counts as readable. It needs
// SameValue, since a NaN is not equal even to itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bit for bit, a NaN matching any NaN.
bool SameValue(float a_fWant, float a_fGot) {
  // NaN is handled first because its bit pattern may vary. Elsewhere comparing the bytes also
  // tells 0.0 from -0.0, which the == operator would not.
  if (std::isnan(a_fWant)) return std::isnan(a_fGot);
  return std::memcmp(&a_fWant, &a_fGot, sizeof(float)) == 0;
}

// Tag text that is no number, or beyond int, becomes tag 0, while a negative or empty tag drops
// the line. "0x1p-1" is 1 times 2 to the power -1, so 0.5. "1e-40" is below the normal float range
// and reads as an unreadable 0, though the strict mode takes the text. Without CR the whole rest
// is one line, and only its first parameter counts. The literal "0.5\0" "7" is split so that \07
// is not read as one escape.
const SReadCase g_aCases[] = {
    {"whole patch", kHead + Line("5", "0.250") + Line("37", "2.000"), true, {{5, 0.25f, true}, {37, 2.0f, true}}, true},
    {"header alone", kHead, true, {}, true},
    {"empty text", "", false, {}, false},
    {"repeated tag, in order", kHead + Line("5", "0.1") + Line("5", "0.9"), true,
     {{5, 0.1f, true}, {5, 0.9f, true}}, true},
    {"last line without line end", kHead + "<param tag=\"4\" >0.4</param>", true, {{4, 0.4f, true}}, true},
    {"foreign and blank lines between", kHead + "\r\n<foo>bar</foo>\r\n" + Line("9", "0.9"), true,
     {{9, 0.9f, true}}, true},
    // Lenient only.
    {"unreadable value", kHead + Line("5", "abc") + Line("6", "0.5"), true, {{5, 0.0f, false}, {6, 0.5f, true}}, false},
    {"empty value", kHead + Line("5", ""), true, {{5, 0.0f, false}}, false},
    {"no value element", kHead + "tag=\"5\" 0.5\r\n", true, {{5, 0.0f, false}}, false},
    {"junk behind the number", kHead + Line("5", "0.25xyz"), true, {{5, 0.25f, true}}, false},
    {"blank before the number", kHead + Line("5", " 0.75"), true, {{5, 0.75f, true}}, false},
    {"plus sign", kHead + Line("5", "+0.5"), true, {{5, 0.5f, true}}, false},
    {"hexadecimal value", kHead + Line("5", "0x1p-1"), true, {{5, 0.5f, true}}, false},
    {"value beyond the float range", kHead + Line("5", "1e50"), true, {{5, 0.0f, false}}, false},
    {"value not a number", kHead + Line("5", "nan"), true, {{5, kNaN, true}}, false},
    {"value not valid UTF-8", kHead + Line("5", "0.5\xC0\x80") + Line("6", "\xFF"), true,
     {{5, 0.0f, false}, {6, 0.0f, false}}, false},
    {"unknown tag", kHead + Line("40", "0.3"), true, {{40, 0.3f, true}}, false},
    {"tag 0 and 1", kHead + Line("0", "0.3") + Line("1", "0.4"), true, {{0, 0.3f, true}, {1, 0.4f, true}}, false},
    {"negative tag", kHead + Line("-3", "0.5") + Line("6", "0.5"), true, {{6, 0.5f, true}}, false},
    {"tag not a number", kHead + Line("abc", "0.5"), true, {{0, 0.5f, true}}, false},
    {"tag beyond the int range", kHead + Line("99999999999", "0.5"), true, {{0, 0.5f, true}}, false},
    {"blank before the tag", kHead + Line(" 5", "0.5"), true, {{5, 0.5f, true}}, false},
    {"empty tag", kHead + Line("", "0.5"), true, {}, false},
    {"tag without quotes", kHead + "<param tag=5 >0.5</param>\r\n", true, {}, false},
    {"no format line", kOurID + Line("5", "0.5"), true, {{5, 0.5f, true}}, false},
    {"format line not first", "\r\n" + kHead + Line("5", "0.5"), true, {{5, 0.5f, true}}, false},
    {"NUL inside a value", kHead + Line("5", std::string("0.5\0" "7", 5)), true, {{5, 0.5f, true}}, false},
    // Neither: the lenient reading still lists the lines of another plug-in's patch.
    {"other plug-in ID", kFormat + "<plugin_id>1096967012</plugin_id>\r\n" + Line("5", "0.5"), false,
     {{5, 0.5f, true}}, false},
    {"no plug-in ID", kFormat + Line("5", "0.5"), false, {{5, 0.5f, true}}, false},
    // Strict and lenient take them alike, though the values may not be what they seem.
    {"value below the normal range", kHead + Line("5", "1e-40"), true, {{5, 0.0f, false}}, true},
    {"tag with a leading zero", kHead + Line("05", "0.5"), true, {{5, 0.5f, true}}, true},
    {"invalid UTF-8 outside the values", kHead + "<patch_name>\xFF</patch_name>\r\n" + Line("5", "0.5"), true,
     {{5, 0.5f, true}}, true},
    {"NUL between lines", kHead + std::string(1, '\0') + Line("5", "0.5"), true, {{5, 0.5f, true}}, true},
    {"line ends without CR make one line", kHead + "<param tag=\"5\" >0.25</param>\n<param tag=\"6\" >0.75</param>\n",
     true, {{5, 0.25f, true}}, true},
};

// Runs each text through both modes. The lenient result is checked against the table, and the
// strict one mostly against the lenient one, so the two modes cannot drift apart where both take a
// text.
TEST(TXPReader, LenientLinesAndStrictVerdicts) {
  for (const SReadCase& c : g_aCases) {
    SCOPED_TRACE(c.szWhat);
    const SPatchReading lenient = PatchRead(StrA(c.szText), eStrictness::Lenient);
    EXPECT_EQ(lenient.bTaken, c.bLenientTakes);
    // The sizes must agree before the loop indexes both vectors. A failed ASSERT leaves the whole
    // test, so later cases are not run.
    ASSERT_EQ(lenient.vParams.size(), c.vLines.size());
    for (size_t i = 0; i < c.vLines.size(); ++i) {
      EXPECT_EQ(lenient.vParams[i].nTag, c.vLines[i].nTag) << i;
      EXPECT_TRUE(SameValue(c.vLines[i].fValue, lenient.vParams[i].fValue))
          << i << ": " << lenient.vParams[i].fValue;
      EXPECT_EQ(lenient.vParams[i].bReadable, c.vLines[i].bReadable) << i;
    }

    const SPatchReading strict = PatchRead(StrA(c.szText), eStrictness::Strict);
    EXPECT_EQ(strict.bTaken, c.bStrictTakes);
    // A strict reading holds lines only for a text it takes, and then the ones
    // the set-chunk applies.
    ASSERT_EQ(strict.vParams.size(), c.bStrictTakes ? c.vLines.size() : 0u);
    // Runs no round for a refused text, whose strict reading is empty. For the others it holds the
    // strict mode to the tags and values of the lenient one, bit for bit.
    for (size_t i = 0; i < strict.vParams.size(); ++i) {
      EXPECT_EQ(strict.vParams[i].nTag, lenient.vParams[i].nTag) << i;
      EXPECT_TRUE(SameValue(lenient.vParams[i].fValue, strict.vParams[i].fValue)) << i;
    }

    // Strictness must not change what is found in the header, only what follows from it.
    EXPECT_EQ(lenient.bFormatLine, strict.bFormatLine);
    EXPECT_EQ(lenient.bOurPluginID, strict.bOurPluginID);
    // In lenient mode the plug-in ID alone decides. A missing format line or an unreadable value
    // does not turn the text down.
    EXPECT_EQ(lenient.bOurPluginID, c.bLenientTakes);
  }
}

// The strict reading knows the tags from the parameter model; they must be
// the ones the host lists.
TEST(TXPReader, StrictTakesExactlyTheHostsTags) {
  // The range reaches past both ends of the valid tags 2 to 39, so negative tags, 0, 1 and 40 are
  // tried as well.
  for (int nTag = -5; nTag <= 45; ++nTag) {
    // A linear search, because the table is in host order and not sorted by tag: 38 comes before
    // 37.
    const bool bHostTag = std::find(std::begin(Mavix::TAG_TABLE), std::end(Mavix::TAG_TABLE), nTag) !=
                          std::end(Mavix::TAG_TABLE);
    // The value is 0.5 for each tag, even for tag 37 with its whole-numbered index, so that the
    // tag alone makes the difference.
    EXPECT_EQ(PatchRead(StrA(kHead + Line(std::to_string(nTag), "0.5")), eStrictness::Strict).bTaken, bHostTag)
        << nTag;
  }
}

// What an instance writes, both modes read back whole.
TEST(TXPReader, BothModesTakeTheWrittenState) {
  for (bool bIsPreset : {false, true}) {
    const StrA szText(MavixTest::NewInstanceText(bIsPreset));
    for (eStrictness eMode : {eStrictness::Lenient, eStrictness::Strict}) {
      const SPatchReading reading = PatchRead(szText, eMode);
      EXPECT_TRUE(reading.bTaken);
      EXPECT_TRUE(reading.bFormatLine);
      // Guards the indexing below, and shows that no parameter is missing or listed twice.
      ASSERT_EQ(reading.vParams.size(), static_cast<size_t>(Mavix::HOST_PARAM_COUNT));
      for (int i = 0; i < Mavix::HOST_PARAM_COUNT; ++i) {
        // Position i in the text must hold the tag of host index i, so the written order and the
        // table have to change together.
        EXPECT_EQ(reading.vParams[static_cast<size_t>(i)].nTag, Mavix::TAG_TABLE[i]);
        EXPECT_TRUE(reading.vParams[static_cast<size_t>(i)].bReadable);
      }
    }
  }
}

}  // namespace
