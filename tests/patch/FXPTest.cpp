// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PatchFixtures.h"
#include "patch/FXP.h"

using namespace MavixTest;
using Mavix::StrA;

namespace {

// Checks the conversions between binary patch records, FXP blocks and the textual patch. Record
// and Fxp build the binary input, FromRecord and FromFxp run it through the converters, and the
// result is compared with text written out in Header or counted by CountParamLines. The converters
// report failure as an empty text, the loader as a size of 0. Buffers are often cut to an exact
// length or filled with a marker byte, so that access outside the allowed range shows.
const StrA kTitle("Mavix Graviq");
const StrA kVersion("1.0.0.0");

// The defaults describe a valid call, so a test names only the argument it is about.
StrA FromRecord(const Bytes& a_rRecord, const StrA& a_rszName = StrA("Warm Mix"), int a_nID = kOwnID) {
  return Mavix::FXP::PATCH2TXP(a_rRecord.data(), a_rRecord.size(), a_rszName, kTitle, a_nID, kVersion);
}

// Takes no plug-in ID, unlike FromRecord: the converter reads it from the FXP header.
StrA FromFxp(const void* a_pFxp, unsigned long a_cbFxp, const StrA& a_rszName = StrA("Warm Mix")) {
  return Mavix::FXP::FXP2TXP(a_pFxp, a_cbFxp, a_rszName, kTitle, kVersion);
}
StrA FromFxp(const Bytes& a_rFxp) { return FromFxp(a_rFxp.data(), a_rFxp.size()); }

// The seven lines ahead of the parameters, spelled out literally so that a change in the
// converter's wording or CRLF line ends cannot slip through on both sides.
std::string Header(const std::string& a_szID, const std::string& a_szName) {
  return "<patch_format>textual</patch_format>\r\n"
         "<patch_version>1</patch_version>\r\n"
         "<app_title>Mavix Graviq</app_title>\r\n"
         "<app_version>1.0.0.0</app_version>\r\n"
         "<plugin_id>" +
         a_szID +
         "</plugin_id>\r\n"
         "<patch_name>" +
         a_szName +
         "</patch_name>\r\n"
         "<patch_info>FXP-converted</patch_info>\r\n";
}

// An empty text counts as 0 lines, so a failed conversion never passes for one with entries.
size_t CountParamLines(const std::string& a_szText) {
  size_t n = 0;
  for (size_t p = a_szText.find("<param "); p != std::string::npos; p = a_szText.find("<param ", p + 1)) ++n;
  return n;
}

}  // namespace

TEST(PatchRecordConversion, WritesSevenHeaderLinesThenOneLinePerEntry) {
  // The repeated tag 5 must give two lines in recorded order, neither merged nor overwritten.
  const StrA szText = FromRecord(Record({{5, 0.25f}, {5, 0.75f}, {99, -1.5f}}));
  EXPECT_EQ(szText, Header("1298610040", "Warm Mix") +
                        "<param tag=\"5\" >0.250</param>\r\n"
                        "<param tag=\"5\" >0.750</param>\r\n"
                        "<param tag=\"99\" >-1.500</param>\r\n");
}

TEST(PatchRecordConversion, KeepsTagsAndValuesAsRecordedWithoutFiltering) {
  // Values are rounded to three decimals: 0.0005f is stored slightly above 0.0005 and so becomes
  // 0.001, while a third becomes 0.333.
  const StrA szText = FromRecord(Record({{-7, 1e6f}, {0, 0.0005f}, {2147483647, 1.0f / 3.0f}}));
  EXPECT_EQ(szText, Header("1298610040", "Warm Mix") +
                        "<param tag=\"-7\" >1000000.000</param>\r\n"
                        "<param tag=\"0\" >0.001</param>\r\n"
                        "<param tag=\"2147483647\" >0.333</param>\r\n");
}

TEST(PatchRecordConversion, CarriesTheNameAndPluginIDGiven) {
  // The name holds a two-byte UTF-8 character, which must come through byte for byte.
  const StrA szText = FromRecord(Record({{2, 0.5f}}), StrA("Live \xC3\xA9"), kOtherID);
  EXPECT_EQ(szText, Header("1096967012", "Live \xC3\xA9") + "<param tag=\"2\" >0.500</param>\r\n");
}

TEST(PatchRecordConversion, CountsOnlyWholeEntriesBehindTheMarker) {
  // Each entry takes 8 bytes, so 156 - 2 * 8 = 140 bytes come before the first one. The line count
  // is (size - 140) / 8 rounded down: 147 bytes hold no whole entry and fail, 155 hold one, 156
  // hold two.
  const Bytes full = Record({{5, 0.25f}, {6, 0.5f}});  // 156 bytes
  ASSERT_EQ(full.size(), 156u);
  struct SCase {
    size_t cb;
    int nLines;  // -1: the conversion fails
  };
  for (const SCase& c : std::vector<SCase>{{1, -1},
                                           {4, -1},
                                           {131, -1},
                                           {139, -1},
                                           {140, -1},
                                           {147, -1},
                                           {148, 1},
                                           {151, 1},
                                           {155, 1},
                                           {156, 2}}) {
    // Copied to its own buffer of exactly this length, so that a memory checker can catch a read
    // past the cut.
    const Bytes record(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.cb));
    const StrA szText = FromRecord(record);
    if (c.nLines < 0) {
      EXPECT_TRUE(szText.empty()) << c.cb << " bytes";
    } else {
      EXPECT_EQ(CountParamLines(szText), static_cast<size_t>(c.nLines)) << c.cb << " bytes";
    }
  }
}

TEST(PatchRecordConversion, RefusesMalformedRecords) {
  struct SCase {
    const char* szWhat;
    SRecordLayout layout;
    int nID;
    StrA szName;
  };
  const std::vector<SEntry> one{{5, 0.25f}};
  // Starts from a valid one-entry record and applies a single change, so that each refusal has one
  // cause. The parameter is auto because every lambda has a type of its own.
  auto layout = [&](auto a_fnChange) {
    SRecordLayout l;
    l.vEntries = one;
    a_fnChange(l);
    return l;
  };
  const std::vector<SCase> cases{
      {"version 0", layout([](SRecordLayout& l) { l.nVersion = 0; }), kOwnID, StrA("n")},
      {"version 2", layout([](SRecordLayout& l) { l.nVersion = 2; }), kOwnID, StrA("n")},
      {"version 1 big-endian", layout([](SRecordLayout& l) { l.nVersion = 0x01000000; }), kOwnID, StrA("n")},
      {"marker tag 0", layout([](SRecordLayout& l) { l.nMarkerTag = 0; }), kOwnID, StrA("n")},
      {"marker tag 5", layout([](SRecordLayout& l) { l.nMarkerTag = 5; }), kOwnID, StrA("n")},
      {"marker value 1", layout([](SRecordLayout& l) { l.fMarkerValue = 1.0f; }), kOwnID, StrA("n")},
      {"marker value NaN",
       layout([](SRecordLayout& l) { l.fMarkerValue = std::numeric_limits<float>::quiet_NaN(); }), kOwnID,
       StrA("n")},
      {"no entries", layout([](SRecordLayout& l) { l.vEntries.clear(); }), kOwnID, StrA("n")},
      {"no entries, 7 bytes left", layout([](SRecordLayout& l) { l.vEntries.clear(), l.cbTrailing = 7; }),
       kOwnID, StrA("n")},
      {"empty name", layout([](SRecordLayout&) {}), kOwnID, StrA()},
      {"plug-in ID 0", layout([](SRecordLayout&) {}), 0, StrA("n")},
  };
  for (const SCase& c : cases) EXPECT_TRUE(FromRecord(Record(c.layout), c.szName, c.nID).empty()) << c.szWhat;
}

TEST(PatchRecordConversion, MarkerValueMinusZeroComparesEqualToZero) {
  SRecordLayout layout;
  // Minus zero has its sign bit set, so its bytes differ from those of 0.0f; the marker must be
  // compared as a float, not as raw memory.
  layout.fMarkerValue = -0.0f;
  layout.vEntries = {{3, 1.0f}};
  EXPECT_EQ(CountParamLines(FromRecord(Record(layout))), 1u);
}

TEST(FxpConversion, ConvertsTheChunkUnderTheFxpsOwnPluginID) {
  const Bytes record = Record({{5, 0.25f}, {37, 2.0f}});
  EXPECT_EQ(FromFxp(Fxp(kOwnID, record)), FromRecord(record));
  // The same record under another ID changes only the plug-in ID, which shows that the header and
  // not a built-in constant supplies it.
  EXPECT_EQ(FromFxp(Fxp(kOtherID, record)), FromRecord(record, StrA("Warm Mix"), kOtherID));
  EXPECT_NE(FromFxp(Fxp(kOtherID, record)).find("<plugin_id>1096967012</plugin_id>\r\n"), std::string::npos);
}

TEST(FxpConversion, ReadsFieldsAtAnyAlignment) {
  const Bytes fxp = Fxp(kOwnID, Record({{5, 0.25f}}));
  const StrA szAligned = FromFxp(fxp);
  // Shifts of 1 to 3 bytes cover every way a four-byte field can be misaligned, where a direct
  // pointer cast would be undefined behaviour.
  for (size_t nShift = 1; nShift < 4; ++nShift) {
    Bytes shifted(nShift, 0);
    shifted.insert(shifted.end(), fxp.begin(), fxp.end());
    EXPECT_EQ(FromFxp(shifted.data() + nShift, fxp.size()), szAligned) << nShift;
  }
}

TEST(FxpConversion, ReadsOnlyTheDeclaredChunk) {
  // The record has 156 bytes but the header declares 148, so the second entry is in the block yet
  // outside the chunk.
  Bytes fxp = Fxp(kOwnID, Record({{5, 0.25f}, {6, 0.5f}}), 148);
  EXPECT_EQ(CountParamLines(FromFxp(fxp)), 1u);
  fxp.insert(fxp.end(), 64, 0x5A);  // bytes behind the chunk are not examined
  EXPECT_EQ(CountParamLines(FromFxp(fxp)), 1u);
}

TEST(FxpConversion, RefusesBlocksThatDoNotHoldAValidPreset) {
  const Bytes record = Record({{5, 0.25f}});
  // 60 header bytes and a 148-byte record, 208 in all; the cases below are changes to this block.
  const Bytes good = Fxp(kOwnID, record);
  struct SCase {
    const char* szWhat;
    Bytes fxp;
    size_t cb;
    StrA szName;
  };
  Bytes shortHeader(good.begin(), good.begin() + 59);
  // The large chunk sizes probe the arithmetic: 0x80000000 is negative as a signed 32-bit number,
  // and 0xFFFFFFFF + 60 wraps to 59 in 32 bits, which would seem to fit in the 208 bytes. In the
  // malformed case the block and its declared size agree, and only the 147-byte record inside is
  // too short.
  const std::vector<SCase> cases{
      {"empty block", {}, 0, StrA("n")},
      {"59 bytes", shortHeader, 59, StrA("n")},
      {"header only", Bytes(good.begin(), good.begin() + 60), 60, StrA("n")},
      {"chunk one byte longer than the file", Fxp(kOwnID, record, record.size() + 1), good.size(), StrA("n")},
      {"chunk size 0x80000000", Fxp(kOwnID, record, 0x80000000LL), good.size(), StrA("n")},
      {"chunk size 0xFFFFFFFF", Fxp(kOwnID, record, 0xFFFFFFFFLL), good.size(), StrA("n")},
      {"file cut inside the chunk", good, good.size() - 1, StrA("n")},
      {"plug-in ID 0", Fxp(0, record), good.size(), StrA("n")},
      {"malformed chunk", Fxp(kOwnID, Bytes(record.begin(), record.begin() + 147)), good.size() - 1,
       StrA("n")},
      {"empty name", good, good.size(), StrA()},
  };
  for (const SCase& c : cases) {
    // A copy of exactly c.cb bytes, so that reading behind it is caught.
    const std::vector<uint8_t> block(c.fxp.begin(), c.fxp.begin() + static_cast<std::ptrdiff_t>(c.cb));
    EXPECT_TRUE(FromFxp(block.empty() ? nullptr : block.data(), c.cb, c.szName).empty()) << c.szWhat;
  }
  // A null block must be refused whatever length comes with it.
  EXPECT_TRUE(FromFxp(nullptr, 1000).empty());
}

TEST(FxpConversion, LeavesTheBlockAsItWasAndGivesTheSameTextTwice) {
  const Bytes fxp = Fxp(kOwnID, Record({{5, 0.25f}, {39, 1.0f}}));
  // A converter that swapped header bytes in place would alter this block or read it differently
  // the second time.
  Bytes block = fxp;
  const StrA szFirst = FromFxp(block);
  EXPECT_EQ(FromFxp(block), szFirst);
  EXPECT_EQ(block, fxp);
}

TEST(FxpLoad, CopiesTheChunkOfTheExpectedPlugin) {
  const Bytes record = Record({{5, 0.25f}});
  const Bytes fxp = Fxp(kOwnID, record);
  // Eight bytes more than the record, filled with 0xCC, so that a write past the chunk shows.
  std::vector<uint8_t> dest(record.size() + 8, 0xCC);
  EXPECT_EQ(Mavix::FXP::LoadPatchFromFxp(fxp.data(), dest.data(), dest.size(), kOwnID), record.size());
  EXPECT_TRUE(std::equal(record.begin(), record.end(), dest.begin()));
  EXPECT_EQ(dest.back(), 0xCC);
  // Refilled, so that the overload with a block length cannot pass on bytes the first call left
  // behind.
  std::fill(dest.begin(), dest.end(), 0xCC);
  EXPECT_EQ(Mavix::FXP::LoadPatchFromFxp(fxp.data(), fxp.size(), dest.data(), dest.size(), kOwnID),
            record.size());
  EXPECT_TRUE(std::equal(record.begin(), record.end(), dest.begin()));
}

TEST(FxpLoad, CopiesNoMoreThanTheDestinationHolds) {
  const Bytes record = Record({{5, 0.25f}, {6, 0.5f}});
  const Bytes fxp = Fxp(kOwnID, record);
  // Room for 100 of the 156 bytes, plus four guard bytes the call is not told about. A short
  // destination cuts the copy, and the return value is the number of bytes copied, not the chunk's
  // size.
  std::vector<uint8_t> dest(100 + 4, 0xCC);
  EXPECT_EQ(Mavix::FXP::LoadPatchFromFxp(fxp.data(), dest.data(), 100, kOwnID), 100u);
  EXPECT_TRUE(std::equal(record.begin(), record.begin() + 100, dest.begin()));
  EXPECT_EQ(std::vector<uint8_t>(dest.begin() + 100, dest.end()), std::vector<uint8_t>(4, 0xCC));
}

TEST(FxpLoad, RefusesWithZero) {
  const Bytes fxp = Fxp(kOwnID, Record({{5, 0.25f}}));
  std::vector<uint8_t> dest(16, 0xCC);
  const std::vector<uint8_t> untouched = dest;
  using Mavix::FXP::LoadPatchFromFxp;
  EXPECT_EQ(LoadPatchFromFxp(fxp.data(), dest.data(), dest.size(), kOtherID), 0u);
  EXPECT_EQ(LoadPatchFromFxp(nullptr, dest.data(), dest.size(), kOwnID), 0u);
  EXPECT_EQ(LoadPatchFromFxp(fxp.data(), nullptr, dest.size(), kOwnID), 0u);
  EXPECT_EQ(LoadPatchFromFxp(fxp.data(), dest.data(), 0, kOwnID), 0u);
  // One byte less than the 60-byte header.
  EXPECT_EQ(LoadPatchFromFxp(fxp.data(), 59, dest.data(), dest.size(), kOwnID), 0u);
  EXPECT_EQ(LoadPatchFromFxp(fxp.data(), fxp.size(), dest.data(), dest.size(), kOtherID), 0u);
  // A refusal must come before the first byte is written.
  EXPECT_EQ(dest, untouched);
}

TEST(FxpLoad, WithTheBlockLengthCopiesNothingBehindTheBlock) {
  const Bytes record = Record({{5, 0.25f}});
  // The declared sizes exceed the 148 bytes that follow the header. The loader cuts the copy to
  // what the block holds, whereas FXP2TXP refuses such a block. The destination is far larger, so
  // it cannot be what limits the copy.
  for (const int64_t nDeclared : {int64_t{1000}, int64_t{0x7FFFFFFF}, int64_t{0xFFFFFFFF}}) {
    const Bytes fxp = Fxp(kOwnID, record, nDeclared);
    std::vector<uint8_t> dest(4096, 0xCC);
    EXPECT_EQ(Mavix::FXP::LoadPatchFromFxp(fxp.data(), fxp.size(), dest.data(), dest.size(), kOwnID),
              record.size());
    EXPECT_TRUE(std::equal(record.begin(), record.end(), dest.begin()));
    EXPECT_EQ(dest[record.size()], 0xCC);
  }
}

TEST(FxpSave, WritesTheHeaderAroundThePatchAndKeepsTheNameField) {
  EXPECT_EQ(Mavix::FXP::GetSizeForExport(), 60u);
  const Bytes record = Record({{5, 0.25f}, {37, 3.0f}});
  // Filled with 0xAB so that bytes the save leaves alone can be told from those it writes.
  std::vector<uint8_t> block(60 + record.size(), 0xAB);
  char szName[] = "ignored";
  Mavix::FXP::SavePatchToFxp_depr(block.data(), record.data(), record.size(), kOwnID, szName);

  Bytes expected = Fxp(kOwnID, record);
  // The name field is the 28 bytes from offset 28; the save does not touch it, whatever name it is
  // given.
  std::fill(expected.begin() + 28, expected.begin() + 56, 0xAB);
  EXPECT_EQ(block, expected);
  // Bytes 4 to 7 hold a big-endian count of what follows the first eight bytes: 60 + 156 = 216 in
  // all, so 208.
  const uint32_t nRest =
      (uint32_t{block[4]} << 24) | (uint32_t{block[5]} << 16) | (uint32_t{block[6]} << 8) | block[7];
  EXPECT_EQ(nRest, block.size() - 8);
  // The unset name field does no harm here, as the converter takes the patch name from its caller.
  EXPECT_EQ(FromFxp(block), FromRecord(record));
}
