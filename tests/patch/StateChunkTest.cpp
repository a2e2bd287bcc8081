// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ExpectedTexts.h"
#include "FakeDevice.h"
#include "PatchFixtures.h"
#include "patch/FXP.h"

using namespace MavixTest;
using Mavix::StrA;

namespace {

// Kept without a line end, so that each case can choose what follows the 36 bytes.
const std::string kMarker = "<patch_format>textual</patch_format>";

// Copies the chunk out by its length, closing zero byte included. The optional a_pcb hands back
// the size as getChunk returned it, even where the string stays empty.
std::string ChunkText(CFakeDevice& a_rDevice, bool a_bIsPreset, int* a_pcb = nullptr) {
  void* pData = nullptr;
  const int cb = a_rDevice.getChunk(&pData, a_bIsPreset);
  if (a_pcb) *a_pcb = cb;
  return pData && cb > 0 ? std::string(static_cast<const char*>(pData), static_cast<size_t>(cb))
                         : std::string();
}

// An empty input goes in as a null pointer with size 0, because data() of an empty vector may or
// may not be null. The default asks for a bank chunk.
int SetChunk(CFakeDevice& a_rDevice, const std::vector<uint8_t>& a_rBytes, bool a_bIsPreset = false) {
  std::vector<uint8_t> copy = a_rBytes;  // exactly as many bytes as announced
  return a_rDevice.setChunk(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), a_bIsPreset);
}

std::vector<uint8_t> BytesOf(const std::string& a_sz) { return {a_sz.begin(), a_sz.end()}; }

void ChangeSomeParameters(CFakeDevice& a_rDevice) {
  a_rDevice.ParamValueSet(2, 0.1234f, false);
  a_rDevice.ParamValueSet(20, 0.875f, false);
  a_rDevice.ParamValueSet(34, 0.0f, false);
  a_rDevice.ParamValueSet(35, 1.0f, false);
  a_rDevice.ParamValueSet(37, 3.0f, false);
  a_rDevice.ParamValueSet(39, 1.0f, false);
}

// Tags 2 to 39 are the 38 parameters. Comparing plain values within 0.0005 allows for the three
// decimals of the text, while a switch or index that is off by one step still fails.
void ExpectSameParameters(const CFakeDevice& a_rGot, const CFakeDevice& a_rWant) {
  for (int nTag = 2; nTag <= 39; ++nTag)
    EXPECT_NEAR(a_rGot.ParamValueGet(nTag, false), a_rWant.ParamValueGet(nTag, false), 0.0005f) << nTag;
}

}  // namespace

TEST(StateChunkGet, NewInstanceGivesTheTextAndOneZeroByte) {
  for (const bool bIsPreset : {false, true}) {
    CFakeDevice device;
    int cb = 0;
    const std::string szChunk = ChunkText(device, bIsPreset, &cb);
    EXPECT_EQ(szChunk, NewInstanceText(bIsPreset) + std::string(1, '\0'));
    // The returned size counts the zero byte, so a host that stores exactly that many bytes keeps
    // it.
    EXPECT_EQ(static_cast<size_t>(cb), NewInstanceText(bIsPreset).size() + 1);
  }
}

TEST(StateChunkGet, EachCallMakesAFreshChunk) {
  CFakeDevice device;
  // ChunkText returns a copy, so this text stays comparable whatever the device does with its
  // chunk memory on the next call.
  const std::string szFirst = ChunkText(device, false);
  device.ParamValueSet(5, 0.25f, false);
  const std::string szSecond = ChunkText(device, false);
  EXPECT_NE(szSecond, szFirst);
  EXPECT_NE(szSecond.find("<param tag=\"5\" >0.250</param>\r\n"), std::string::npos);
  // Without a place to put the pointer, the call reports size 0.
  EXPECT_EQ(device.getChunk(nullptr, false), 0);
}

TEST(StateChunkRoundTrip, RestoresParametersWithAndWithoutTheZeroByte) {
  CFakeDevice source;
  ChangeSomeParameters(source);
  for (const bool bIsPreset : {false, true}) {
    const std::string szChunk = ChunkText(source, bIsPreset);
    for (const bool bKeepZero : {true, false}) {
      CFakeDevice target;
      // The second round cuts the last byte, so the reader has to find the end of the text from
      // the size alone.
      const std::string szBytes = bKeepZero ? szChunk : szChunk.substr(0, szChunk.size() - 1);
      EXPECT_EQ(SetChunk(target, BytesOf(szBytes), bIsPreset), 1);
      // One store for each of the 38 parameters, including those that still have their starting
      // value. A chunk replaces the whole state and not only the differences.
      EXPECT_EQ(target.vSets.size(), 38u);
      ExpectSameParameters(target, source);
    }
  }
}

TEST(StateChunkRoundTrip, TextEndsAtTheFirstZeroByte) {
  const std::string szText =
      kMarker + "\r\n<plugin_id>1298610040</plugin_id>\r\n<param tag=\"5\" >0.3</param>\r\n";
  // A well-formed line that would be applied if the reader went on past the zero byte. The single
  // recorded store, for tag 5, shows that it stops there.
  const std::string szAfter = "<param tag=\"6\" >0.9</param>\r\n";
  CFakeDevice device;
  EXPECT_EQ(SetChunk(device, BytesOf(szText + std::string(1, '\0') + szAfter)), 1);
  ASSERT_EQ(device.vSets.size(), 1u);
  EXPECT_EQ(device.vSets[0].nTag, 5);
}

TEST(StateChunkSet, AppliesABinaryPatchRecord) {
  CFakeDevice device;
  // Entries are stored one by one in record order, without merging: tag 5 goes to 0.25 and then to
  // 0.8, which is what remains. Tag 99, which no parameter has, is still passed on to
  // ParamValueSet.
  EXPECT_EQ(SetChunk(device, Record({{5, 0.25f}, {5, 0.8f}, {99, 0.5f}})), 1);
  ASSERT_EQ(device.vSets.size(), 3u);
  EXPECT_EQ(device.vSets[0].nTag, 5);
  EXPECT_FLOAT_EQ(device.vSets[0].fValue, 0.25f);
  EXPECT_EQ(device.vSets[1].nTag, 5);
  EXPECT_FLOAT_EQ(device.vSets[1].fValue, 0.8f);
  EXPECT_EQ(device.vSets[2].nTag, 99);
  EXPECT_FLOAT_EQ(device.ParamValueGet(5, false), 0.8f);
}

TEST(StateChunkSet, AcceptsRecordNamesThatFillTheField) {
  SRecordLayout layout;
  // 32 units fill the name field to its end, so a reader that looks for a zero must stop at the
  // field's limit. The character lies beyond U+FFFF and still takes one 32-bit unit.
  layout.szName = std::u32string(32, U'\U0001F600');  // no terminating zero unit
  layout.vEntries = {{37, 2.0f}};
  // Three bytes are too few for another entry, so they are ignored and the one complete entry is
  // applied.
  layout.cbTrailing = 3;  // a 151-byte record
  CFakeDevice device;
  EXPECT_EQ(SetChunk(device, Record(layout)), 1);
  EXPECT_EQ(device.ParamValueGet(37, false), 2.0f);
}

// One refused input. szWhat only describes the case, since the generated test name uses the index.
struct SRefusedChunk {
  const char* szWhat;
  std::vector<uint8_t> bytes;
};

class StateChunkRefused : public ::testing::TestWithParam<SRefusedChunk> {};

// Checks three things for each input: the return value 0, no call of ParamValueSet, and an export
// that still equals the text of a new instance. The last one would also show a change that
// bypassed the recorded stores.
TEST_P(StateChunkRefused, ChangesNothing) {
  CFakeDevice device;
  EXPECT_EQ(SetChunk(device, GetParam().bytes), 0);
  EXPECT_TRUE(device.vSets.empty());
  EXPECT_EQ(device.TXPExport(false), NewInstanceText(false));
}

namespace {

// Starts from a record with one good entry and changes a single field, so a refusal can only come
// from that field. It takes a plain function pointer, so the lambdas passed in must not capture.
std::vector<uint8_t> RecordWith(void (*a_fnChange)(SRecordLayout&)) {
  SRecordLayout layout;
  layout.vEntries = {{5, 0.25f}};
  a_fnChange(layout);
  return Record(layout);
}

}  // namespace

// The textual cases show that the ID has to match character by character, blank included, and has
// to stand before the first zero byte. The binary ones go from short sizes, such as 147 bytes
// where one entry needs 148, through the fixed header fields to names that are empty or not valid
// UTF-32.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateChunkRefused,
    ::testing::Values(
        SRefusedChunk{"empty", {}}, SRefusedChunk{"the 36 marker bytes alone", BytesOf(kMarker)},
        SRefusedChunk{"marker and a line end", BytesOf(kMarker + "\r\n")},
        SRefusedChunk{"textual, wrong ID",
                      BytesOf(kMarker + "\r\n<plugin_id>1</plugin_id>\r\n<param tag=\"5\" >0.1</param>\r\n")},
        SRefusedChunk{
            "textual, spaced ID",
            BytesOf(kMarker + "\r\n<plugin_id> 1298610040</plugin_id>\r\n<param tag=\"5\" >0.1</param>\r\n")},
        SRefusedChunk{"textual, ID behind the zero byte", BytesOf(kMarker + std::string(1, '\0') +
                                                                  "<plugin_id>1298610040</plugin_id>\r\n"
                                                                  "<param tag=\"5\" >0.1</param>\r\n")},
        SRefusedChunk{"text without the marker",
                      BytesOf("<plugin_id>1298610040</plugin_id>\r\n<param tag=\"5\" >0.1</param>\r\n")},
        SRefusedChunk{"one byte", {1}}, SRefusedChunk{"record of 139 bytes", Cut(Record({{5, 0.25f}}), 139)},
        SRefusedChunk{"record without entries", Record(std::vector<SEntry>{})},
        SRefusedChunk{"record of 147 bytes", Cut(Record({{5, 0.25f}}), 147)},
        SRefusedChunk{"record version 2", RecordWith([](SRecordLayout& l) { l.nVersion = 2; })},
        SRefusedChunk{"record marker tag 0", RecordWith([](SRecordLayout& l) { l.nMarkerTag = 0; })},
        SRefusedChunk{"record marker value 1", RecordWith([](SRecordLayout& l) { l.fMarkerValue = 1.0f; })},
        SRefusedChunk{"record with an empty name", RecordWith([](SRecordLayout& l) { l.szName.clear(); })},
        SRefusedChunk{"record name with a lone surrogate", RecordWith([](SRecordLayout& l) {
                        // The surrogate is appended by value because a string literal may not
                        // spell one as a universal character name.
                        l.szName = U"ab" + std::u32string(1, char32_t{0xD800});
                      })},
        SRefusedChunk{"record name above U+10FFFF",
                      RecordWith([](SRecordLayout& l) { l.szName = std::u32string(1, char32_t{0x110000}); })},
        SRefusedChunk{"record name unit 0xFFFFFFFF", RecordWith([](SRecordLayout& l) {
                        // Read as a signed 32-bit number this unit is -1, so a check for an upper
                        // bound alone would let it through if it were made on a signed type.
                        l.szName = std::u32string(1, char32_t{0xFFFFFFFF});
                      })}),
    [](const ::testing::TestParamInfo<SRefusedChunk>& a_rInfo) {
      // GoogleTest allows only letters, digits and underscores in these names, so the descriptions
      // with their blanks and commas cannot serve.
      return "case" + std::to_string(a_rInfo.index);
    });

// The record is a good one, so only the null pointer or the size can be the reason for the
// refusal.
TEST(StateChunkSet, RefusesNullAndNonPositiveSizes) {
  CFakeDevice device;
  const std::vector<uint8_t> record = Record({{5, 0.25f}});
  EXPECT_EQ(device.setChunk(nullptr, static_cast<int>(record.size()), false), 0);
  EXPECT_EQ(device.setChunk(const_cast<uint8_t*>(record.data()), 0, false), 0);
  EXPECT_EQ(device.setChunk(const_cast<uint8_t*>(record.data()), -1, false), 0);
  EXPECT_TRUE(device.vSets.empty());
}

TEST(StateChunkProgramName, IsKeptApartFromTheState) {
  CFakeDevice device(true);
  char szName[32] = {};
  device.getProgramName(szName);
  EXPECT_STREQ(szName, "");

  device.SetPatchName(StrA("Studio Vocal"));
  const std::string szChunk = ChunkText(device, true);
  EXPECT_EQ(szChunk.find("Studio Vocal"), std::string::npos);

  CFakeDevice other(true);
  char szOther[] = "Other Name";
  other.setProgramName(szOther);
  // The name is tried against both kinds of chunk. A binary record even carries a name of its own,
  // which may not be empty, and that must not replace the program name either.
  EXPECT_EQ(SetChunk(other, BytesOf(szChunk), true), 1);
  EXPECT_EQ(SetChunk(other, Record({{5, 0.25f}}), true), 1);
  other.getProgramName(szName);
  EXPECT_STREQ(szName, "Other Name");
}

TEST(FxpPresetApply, OwnPresetIsAcceptedAndAnotherPluginsIsRefused) {
  const Bytes record = Record({{5, 0.25f}, {37, 1.0f}});
  const StrA szName("Preset");
  const StrA szTitle(Mavix::APP::TITLE);
  const StrA szVersion(Mavix::APP::VERSION);

  const Bytes own = Fxp(kOwnID, record);
  CFakeDevice device;
  // The file goes through two steps: FXP2TXP turns its bytes into patch text, then
  // PluginChunkSet_TXP applies that text.
  EXPECT_TRUE(device.PluginChunkSet_TXP(
      Mavix::FXP::FXP2TXP(own.data(), own.size(), szName, szTitle, szVersion), true));
  EXPECT_FLOAT_EQ(device.ParamValueGet(5, false), 0.25f);
  EXPECT_EQ(device.ParamValueGet(37, false), 1.0f);

  const Bytes other = Fxp(kOtherID, record);
  CFakeDevice untouched;
  // Only the end result is checked, so the refusal may come from either step. The same device also
  // takes the shortened file below, and must have recorded nothing after both.
  EXPECT_FALSE(untouched.PluginChunkSet_TXP(
      Mavix::FXP::FXP2TXP(other.data(), other.size(), szName, szTitle, szVersion), true));
  // One byte less than the file that was accepted above, so the missing byte is the only reason
  // for the refusal.
  const Bytes tooShort = Cut(own, own.size() - 1);
  EXPECT_FALSE(untouched.PluginChunkSet_TXP(
      Mavix::FXP::FXP2TXP(tooShort.data(), tooShort.size(), szName, szTitle, szVersion), true));
  EXPECT_TRUE(untouched.vSets.empty());
}
