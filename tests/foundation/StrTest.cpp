// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Str.h"

namespace Mavix {
namespace {

// The long expected texts are Python's "%" formatting of the same values, cut
// to 31 and 63 characters.
struct SNarrowCase {
  const char* szName;
  StrA szActual;
  const char* szExpected;
};

// A text longer than its buffer is cut at the limit instead of failing. 1e30f has 31 digits before
// the point, so its ".000" is lost, and 1e70 keeps the first 63 of its 71 digits. Zero in hex must
// still read "0x0", which printf's "%#x" would not give.
TEST(StrNumberTest, NarrowConstructorsFormatIntoFixedBuffers) {
  const SNarrowCase aCases[] = {
      {"float default", StrA(0.5f), "0.500"},
      {"float negative zero", StrA(-0.0f), "-0.000"},
      {"float cut to 31 units", StrA(1e30f), "1000000015047466219876688855040"},
      {"float own format", StrA(0.25f, "%.1f"), "0.2"},
      {"double default", StrA(2.0), "2.000000"},
      {"double cut to 63 units", StrA(1e70),
       "100000000000000007253143638152923512615837440964652195551821015"},
      {"int smallest", StrA(INT32_MIN), "-2147483648"},
      {"int zero", StrA(0), "0"},
      {"hex 255", StrA(255u, true), "0xff"},
      {"hex 0", StrA(0u, true), "0x0"},
      {"hex largest", StrA(0xFFFFFFFFu, true), "0xffffffff"},
      {"unsigned above signed range", StrA(3000000000u, false), "3000000000"},
  };
  for (const SNarrowCase& c : aCases) EXPECT_EQ(c.szActual, c.szExpected) << c.szName;
}

// Hosts may set a locale whose decimal separator is a comma; numbers must
// still be written and read with a point.
TEST(StrNumberTest, NumbersIgnoreTheProcessLocale) {
  // The name is copied because a later setlocale call may overwrite the string behind the returned
  // pointer.
  const std::string szOld = std::setlocale(LC_NUMERIC, nullptr);
  // A failed setlocale leaves the old locale in force, so skipping here needs no restore.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  EXPECT_EQ(StrA(0.5f), "0.500");
  EXPECT_EQ(StrW(2.0), L"2.000000");
  EXPECT_EQ(_ToFloat(L"0.25", -1.f), 0.25f);
  // The locale belongs to the whole process and would leak into later tests. The checks above are
  // EXPECT, not ASSERT, so a failed one still reaches this line.
  std::setlocale(LC_NUMERIC, szOld.c_str());
}

struct SWideCase {
  const char* szName;
  StrW szActual;
  const wchar_t* szExpected;
};

TEST(StrNumberTest, WideConstructorsFormatIntoFixedBuffers) {
  const SWideCase aCases[] = {
      {"int", StrW(7), L"7"},
      {"int smallest", StrW(INT32_MIN), L"-2147483648"},
      {"hex 10", StrW(10u, true), L"0xa"},
      {"unsigned", StrW(4294967295u, false), L"4294967295"},
      {"float default", StrW(0.5f), L"0.500"},
      {"float cut to 31 units", StrW(1e30f), L"1000000015047466219876688855040"},
      {"double default", StrW(2.0), L"2.000000"},
      {"double cut to 63 units", StrW(1e70),
       L"100000000000000007253143638152923512615837440964652195551821015"},
      {"double own format", StrW(1.5, L"%g"), L"1.5"},
  };
  for (const SWideCase& c : aCases) EXPECT_EQ(c.szActual, c.szExpected) << c.szName;
}

// The two directions differ outside the basic plane: ToW writes UTF-16 surrogates, while ToA takes
// one wchar_t per code point. For U+1F600, 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D
// give D83D and lower ten bits 0x200 give DE00.
TEST(StrCodecTest, KnownConversions) {
  EXPECT_EQ(StrA("\xC3\xA9").ToW(eCodePage::UTF8), StrW(L"\u00E9"));
  EXPECT_EQ(StrW(L"\u00E9").ToA(eCodePage::UTF8), "\xC3\xA9");
  EXPECT_EQ(StrA("\xF0\x9F\x98\x80").ToW(eCodePage::UTF8),
            StrW({wchar_t(0xD83D), wchar_t(0xDE00)}));
  EXPECT_EQ(StrW({wchar_t(0x1F600)}).ToA(eCodePage::UTF8), "\xF0\x9F\x98\x80");
  EXPECT_EQ(StrA("\xEF\xBB\xBFx").ToW(eCodePage::UTF8), StrW(L"\uFEFFx"));
  // The explicit length carries the NUL into the strings; a plain literal would end at "a".
  EXPECT_EQ(StrA(std::string("a\0b", 3)).ToW(eCodePage::UTF8), StrW(std::wstring(L"a\0b", 3)));
  EXPECT_EQ(StrA().ToW(eCodePage::UTF8), StrW());
  EXPECT_EQ(StrW().ToA(eCodePage::UTF8), StrA());
}

// ToA refuses surrogates, alone or paired, and values above 0x10FFFF, so the pair that ToW yields
// for U+1F600 cannot be fed back.
TEST(StrCodecTest, ToAThrowsForWhatIsNoCodePoint) {
  const std::vector<StrW> vszBad = {StrW({wchar_t(0xD83D), wchar_t(0xDE00)}),
                                    StrW({wchar_t(0xD800)}),
                                    StrW({wchar_t(0xDFFF)}),
                                    StrW({wchar_t(0x110000)}),
                                    StrW({wchar_t(-1)}),
                                    StrW({L'a', wchar_t(0xDC00), L'b'})};
  for (const StrW& szBad : vszBad) {
    try {
      (void)szBad.ToA(eCodePage::UTF8);
      ADD_FAILURE() << "no error for " << std::hex << static_cast<unsigned>(szBad[0]);
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "wstring_convert: to_bytes error");
    }
  }
}

TEST(StrCodecTest, ToWThrowsWithTheConverterMessage) {
  // In order: an overlong NUL, a sequence cut short after valid text, a lone continuation byte, a
  // lead byte beyond the Unicode range, the surrogate D800, the value 0x110000, and U+07FF written
  // in three bytes instead of two.
  const std::vector<StrA> vszBad = {"\xC0\x80",         "abc\xE2\x82",  "\x80",
                                    "\xF5\x80\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                    "\xE0\x9F\xBF"};
  for (const StrA& szBad : vszBad) {
    try {
      (void)szBad.ToW(eCodePage::UTF8);
      ADD_FAILURE() << "no error for a malformed text of " << szBad.size() << " bytes";
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "wstring_convert: from_bytes error");
    }
  }
}

// ToW yields a single unit up to 0xFFFF, so the text comes back equal; above that it would come
// back as a pair.
TEST(StrCodecTest, EveryBasicPlaneCharacterSurvivesARoundTrip) {
  for (uint32_t nCode = 0; nCode <= 0xFFFF; ++nCode) {
    if (nCode >= 0xD800 && nCode <= 0xDFFF) continue;
    const StrW szWide({static_cast<wchar_t>(nCode)});
    // ASSERT stops at the first bad code instead of reporting up to 63488 of them.
    ASSERT_EQ(szWide.ToA(eCodePage::UTF8).ToW(eCodePage::UTF8), szWide) << nCode;
  }
}

std::string _Hex(const std::string& a_rszBytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string szHex;
  for (const char c : a_rszBytes) {
    // Without the cast a signed char of 0x80 or more would give a negative index.
    szHex += kDigits[static_cast<uint8_t>(c) >> 4];
    szHex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return szHex;
}

// Renders the decoded text in the form of the reference output: hex code units parted by spaces,
// so F0 9F 98 80 becomes "d83d de00". Malformed input gives "x", which no hex number can equal.
std::string _Describe(const StrA& a_rszBytes) {
  try {
    const StrW szWide = a_rszBytes.ToW(eCodePage::UTF8);
    std::ostringstream out;
    for (size_t i = 0; i < szWide.size(); ++i) {
      out << (i ? " " : "") << std::hex << static_cast<uint32_t>(szWide[i]);
    }
    return out.str();
  } catch (const std::range_error&) {
    return "x";
  }
}

// Python's strict decoder is the reference: every two-byte sequence and a wide
// sweep of three- and four-byte ones, valid and malformed, must decode alike.
TEST(StrCodecTest, DecoderAgreesWithPythonStrictDecoder) {
  std::vector<StrA> vszSequences;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) vszSequences.push_back(StrA{char(a), char(b)});
  }
  for (int a = 0xE0; a <= 0xEF; ++a) {
    for (int b = 0; b < 256; ++b) {
      // The third byte is probed at both ends of the continuation range 0x80 to 0xBF and outside
      // it.
      for (int c : {0x41, 0x80, 0xBF, 0xC0})
        vszSequences.push_back(StrA{char(a), char(b), char(c)});
    }
  }
  for (int a = 0xF0; a <= 0xF7; ++a) {
    for (int b = 0; b < 256; ++b) {
      for (int d : {0x7F, 0x80, 0xBF})
        vszSequences.push_back(StrA{char(a), char(b), char(0x80), char(d)});
    }
  }
  const std::string szInput = ::testing::TempDir() + "utf8_sequences.txt";
  const std::string szOutput = ::testing::TempDir() + "utf8_reference.txt";
  {
    // The inner scope closes the stream, which flushes the file before the script reads it.
    std::ofstream out(szInput);
    for (const StrA& sz : vszSequences) out << _Hex(sz) << '\n';
  }
  const std::string szCommand = std::string("/usr/bin/python3 ") + MAVIX_SOURCE_DIR +
                                "/tests/foundation/utf8_reference.py < " + szInput + " > " +
                                szOutput;
  ASSERT_EQ(std::system(szCommand.c_str()), 0);
  std::ifstream in(szOutput);
  std::string szExpected;
  size_t nMismatches = 0;
  for (const StrA& sz : vszSequences) {
    // Lines are matched to sequences by position alone, so the script must write one line per
    // input line, in the same order.
    ASSERT_TRUE(std::getline(in, szExpected));
    // The counter rises only on a difference; the first nine are printed, while the total is still
    // checked at the end.
    if (_Describe(sz) != szExpected && ++nMismatches < 10) {
      ADD_FAILURE() << _Hex(sz) << ": python " << szExpected << ", ours " << _Describe(sz);
    }
  }
  EXPECT_EQ(nMismatches, 0u);
}

using StrCodecDeathTest = ::testing::Test;

// EXPECT_DEATH runs the statement in a child process and matches its error output against a
// regular expression, hence the escaped parentheses. For the cast values 9 and -1 the message is
// expected to name the function instead of a code page.
TEST(StrCodecDeathTest, OtherCodePagesStopNamingTheCodePage) {
  const StrA szText("a");
  const StrW szWide(L"a");
  EXPECT_DEATH((void)szText.ToW(eCodePage::Active), "eCodePage::Active");
  EXPECT_DEATH((void)szWide.ToA(eCodePage::UTF7), "eCodePage::UTF7");
  EXPECT_DEATH((void)szText.ToW(eCodePage::W1251), "eCodePage::W1251");
  EXPECT_DEATH((void)szText.ToW(static_cast<eCodePage>(9)), "Mavix::StrA::ToW\\(\\)");
  EXPECT_DEATH((void)szWide.ToA(static_cast<eCodePage>(-1)), "Mavix::StrW::ToA\\(\\)");
}

struct SExplodeCase {
  const char* szText;
  const char* szDelimiter;
  std::vector<std::string> vszPieces;
};

// Matches are taken from left to right without overlap, so "aaaa" holds "aa" twice and gives three
// empty pieces. A delimiter at the end adds an empty last piece, yet an empty text gives no pieces
// at all. Matching is case-sensitive.
TEST(StrHelperTest, ExplodeSplitsAtEveryDelimiter) {
  const SExplodeCase aCases[] = {
      {"", ",", {}},
      {"abc", ",", {"abc"}},
      {"a,", ",", {"a", ""}},
      {"a,,b", ",", {"a", "", "b"}},
      {"/a/", "/", {"", "a", ""}},
      {"x|||y|||", "|||", {"x", "y", ""}},
      {"aaaa", "aa", {"", "", ""}},
      {"A,a", "a", {"A,", ""}},
  };
  for (const SExplodeCase& c : aCases) {
    const StrListA vszPieces = _Explode(c.szText, c.szDelimiter);
    EXPECT_EQ(std::vector<std::string>(vszPieces.begin(), vszPieces.end()), c.vszPieces)
        << c.szText;
    EXPECT_EQ(static_cast<bool>(vszPieces), !c.vszPieces.empty());
  }
}

struct SReplaceCase {
  const char* szText;
  const char* szFind;
  const char* szReplace;
  bool bRestart;
  const char* szExpected;
};

// With restart "a////b" shrinks to "a///b", "a//b" and then "a/b"; without it the search goes on
// behind each replacement and ends at "a//b". Growing "a" to "aa" is run without restart, since
// the result contains the search text again.
TEST(StrHelperTest, ReplaceAllWithAndWithoutRestart) {
  const SReplaceCase aCases[] = {
      {"a////b", "//", "/", true, "a/b"},
      {"a////b", "//", "/", false, "a//b"},
      {"a\\b\\c", "\\", "/", true, "a/b/c"},
      {"/./././", "/./", "/", true, "/"},
      {"aaa", "a", "aa", false, "aaaaaa"},
      {"xyz", "q", "r", true, "xyz"},
      {"", "q", "r", false, ""},
      {"abab", "ab", "", false, ""},
  };
  for (const SReplaceCase& c : aCases) {
    EXPECT_EQ(_ReplaceAll(c.szText, c.szFind, c.szReplace, c.bRestart), c.szExpected)
        << c.szText << " restart " << c.bRestart;
  }
}

// Leading white space and a sign are accepted and reading stops at the first other character, so
// "0x10" gives the 0 before the x. A number outside the int range gives 0 instead of the nearest
// limit, and the result alone cannot tell that from a real 0.
TEST(StrHelperTest, ToIntReadsALeadingDecimalNumber) {
  const struct {
    const char* szText;
    int nExpected;
  } aCases[] = {{"42", 42},
                {" 42abc", 42},
                {"-7", -7},
                {"+5", 5},
                {"abc", 0},
                {"", 0},
                {"99999999999", 0},
                {"2147483647", 2147483647},
                {"-2147483648", INT32_MIN},
                {"2147483648", 0},
                {"-", 0},
                {"0x10", 0},
                {"\t\n 12 34", 12}};
  for (const auto& c : aCases) EXPECT_EQ(_ToInt(c.szText), c.nExpected) << c.szText;
}

// The fallback -1 stands for text without a number and also for values a float cannot hold: 1e50
// is too large and 1e-50 too small. Trailing text is ignored, "0x1p-2" is 1 * 2^-2 = 0.25, and
// "inf" counts as a number.
TEST(StrHelperTest, ToFloatReadsTheStandardConversionOrFallsBack) {
  const struct {
    const wchar_t* szText;
    float fExpected;
  } aCases[] = {{L"0.25", 0.25f},     {L"x", -1.f},       {L"1e50", -1.f},  {L"", -1.f},
                {L" -2.5e1z", -25.f}, {L"0x1p-2", 0.25f}, {L"1e-50", -1.f}, {L"inf", INFINITY}};
  for (const auto& c : aCases) EXPECT_EQ(_ToFloat(c.szText, -1.f), c.fExpected);
  // NaN is unequal to itself, so EXPECT_EQ in the table could not check it.
  EXPECT_TRUE(std::isnan(_ToFloat(L"nan", -1.f)));
}

using StrHelperDeathTest = ::testing::Test;

// Both functions stop the process for an empty search text, and the message must name the
// parameter concerned.
TEST(StrHelperDeathTest, EmptyDelimiterOrSearchTextStops) {
  EXPECT_DEATH((void)_Explode("a", ""), "a_rszDelimiter");
  EXPECT_DEATH((void)_ReplaceAll("a", "", "b", true), "a_rszFind");
}

}  // namespace
}  // namespace Mavix
