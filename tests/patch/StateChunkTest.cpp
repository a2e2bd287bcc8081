// SPDX-License-Identifier: GPL-3.0-or-later
// State chunks as the host exchanges them, driven through the AEffect record
// of two instances: the adapter built into this program (over the parameter
// store, with and without an editor object) and one of the loaded module.
// The adapter alone then shows what the record cannot reach.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <stdexcept>
#include <vector>

#include "ExpectedTexts.h"
#include "FakeDevice.h"
#include "HostIndices.h"
#include "PatchFixtures.h"
#include "PluginHost.h"
#include "patch/FXP.h"

using namespace MavixTest;
using Mavix::StrA;

namespace {

// Runs one set of chunk scenarios over every entry of k_aDrivers, so that the adapter and the
// loaded module are held to the same behaviour. A driver creates a CChunkInstance; the helpers
// below reach it only through its AEffect, and StoreCount tells how many parameter stores a chunk
// caused. The program name tests run on the drivers with an editor object alone. The last tests
// call CFakeDevice directly, where the order and the tags of the stores can be seen.
const std::string kMarker = "<patch_format>textual</patch_format>";

// An instance as a host holds it, and the parameter stores it has made since
// it was created or last asked to forget them.
class CChunkInstance {
 public:
  // Drivers hand out instances as unique_ptr to this base, so deleting one goes through this
  // destructor.
  virtual ~CChunkInstance() = default;
  // The record belongs to the instance and must not be used after the instance is gone.
  virtual AEffect* Effect() = 0;
  // Counts stores, not distinct parameters: a tag stored twice counts twice.
  virtual size_t StoreCount() const = 0;
  virtual void StoresForget() = 0;
};

// The adapter over the parameter store: its stores are those it hands the device.
class CAdapterInstance final : public CChunkInstance {
 public:
  explicit CAdapterInstance(bool a_bWithEditor) : _device(a_bWithEditor) {}
  AEffect* Effect() override { return _device.getAeffect(); }
  size_t StoreCount() const override { return _device.vSets.size(); }
  void StoresForget() override { _device.vSets.clear(); }

 private:
  CFakeDevice _device;
};

// An instance of the module: its stores are the automation it reports.
class CModuleInstance final : public CChunkInstance {
 public:
  // Creating the effect may itself call the host. Those calls are dropped, so that StoreCount
  // starts at zero for the test.
  CModuleInstance() : _pEffect(_host.Create()) {
    // A constructor cannot use the ASSERT macros, which return from the function; the exception
    // fails the test instead.
    if (!_pEffect) throw std::runtime_error("the module made no instance");
    _host.ClearCalls();
  }
  AEffect* Effect() override { return _pEffect; }
  // Other calls to the host are recorded as well, so only the automation calls are picked out.
  size_t StoreCount() const override { return _host.CallsWith(audioMasterAutomate).size(); }
  void StoresForget() override { _host.ClearCalls(); }

 private:
  // Must stay declared before _pEffect: members are initialised in this order, and _pEffect is
  // made by calling _host.
  CPluginHost _host;
  AEffect* _pEffect;
};

struct SChunkDriver {
  const char* szName;
  // A function rather than a ready instance, because many tests need several independent instances
  // of the same kind.
  std::function<std::unique_ptr<CChunkInstance>()> fnCreate;
  bool bHasEditor;  // the program name lives in the editor object
};

// The program name suite at the end picks entries 1 and 2 by position, so adding or moving a
// driver here means adjusting it there.
const SChunkDriver k_aDrivers[] = {
    {"Adapter", [] { return std::make_unique<CAdapterInstance>(false); }, false},
    {"AdapterWithEditor", [] { return std::make_unique<CAdapterInstance>(true); }, true},
    {"Module", [] { return std::make_unique<CModuleInstance>(); }, true},
};

// GoogleTest finds this by argument lookup and shows the driver's name in its messages instead of
// the bytes of the struct.
void PrintTo(const SChunkDriver& a_rDriver, std::ostream* a_pStream) { *a_pStream << a_rDriver.szName; }

// The result becomes part of the test's name, so driver names must be unique and made of letters
// and digits only.
std::string DriverName(const ::testing::TestParamInfo<SChunkDriver>& a_rInfo) { return a_rInfo.param.szName; }

VstIntPtr Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex = 0, VstIntPtr a_nValue = 0,
                   void* a_pPtr = nullptr) {
  return a_pEffect->dispatcher(a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, 0.0f);
}

// The index argument selects preset (1) or whole state (0). The effect puts the address of its own
// buffer into pData, so the bytes are copied at once, before a later call can replace them. The
// copy goes by length and therefore keeps the closing zero byte; a null pointer or a size of zero
// or less gives an empty string.
std::string ChunkText(AEffect* a_pEffect, bool a_bIsPreset) {
  void* pData = nullptr;
  const VstIntPtr cb = Dispatch(a_pEffect, effGetChunk, a_bIsPreset ? 1 : 0, 0, &pData);
  return pData && cb > 0 ? std::string(static_cast<const char*>(pData), static_cast<size_t>(cb)) : std::string();
}

// Hands over exactly as many bytes as announced.
VstIntPtr ChunkSet(AEffect* a_pEffect, std::vector<uint8_t> a_bytes, bool a_bIsPreset = false) {
  // The bytes are taken by value because the dispatcher wants a writable pointer; the caller's
  // data, such as the refusal table, stays untouched. An empty vector is passed as null with size
  // 0.
  return Dispatch(a_pEffect, effSetChunk, a_bIsPreset ? 1 : 0, static_cast<VstIntPtr>(a_bytes.size()),
                  a_bytes.empty() ? nullptr : a_bytes.data());
}

std::vector<uint8_t> BytesOf(const std::string& a_sz) { return {a_sz.begin(), a_sz.end()}; }

// Reads the normalised values in host index order, which differs from the tags: Band(3), for
// instance, is tag 5.
std::vector<float> Parameters(AEffect* a_pEffect) {
  std::vector<float> v;
  for (int i = 0; i < HostIndex::COUNT; ++i) v.push_back(a_pEffect->getParameter(a_pEffect, i));
  return v;
}

std::string ProgramName(AEffect* a_pEffect) {
  // Room for the 24 characters VST 2 allows a program name, plus the terminating zero. The buffer
  // starts zeroed, so an effect that writes nothing yields an empty name.
  char szName[25] = {};
  Dispatch(a_pEffect, effGetProgramName, 0, 0, szName);
  return szName;
}

// Taken by value to have a writable buffer for the dispatcher's untyped pointer.
void ProgramNameSet(AEffect* a_pEffect, std::string a_szName) {
  Dispatch(a_pEffect, effSetProgramName, 0, 0, a_szName.data());
}

class StateChunk : public ::testing::TestWithParam<SChunkDriver> {
 protected:
  std::unique_ptr<CChunkInstance> Create() const { return GetParam().fnCreate(); }
};

TEST_P(StateChunk, NewInstanceGivesTheTextAndOneZeroByte) {
  const auto pInstance = Create();
  for (const bool bIsPreset : {false, true})
    EXPECT_EQ(ChunkText(pInstance->Effect(), bIsPreset), NewInstanceText(bIsPreset) + std::string(1, '\0'));
  // Without a place to put the chunk's address the call must report zero bytes.
  EXPECT_EQ(Dispatch(pInstance->Effect(), effGetChunk, 0, 0, nullptr), 0);
}

TEST_P(StateChunk, EachCallMakesAFreshChunk) {
  const auto pInstance = Create();
  AEffect* pEffect = pInstance->Effect();
  // Holds a copy of the text, so the comparison below is not disturbed if the second call reuses
  // the effect's buffer.
  const std::string szFirst = ChunkText(pEffect, false);
  pEffect->setParameter(pEffect, HostIndex::Band(3), 0.25f);
  const std::string szSecond = ChunkText(pEffect, false);
  EXPECT_NE(szSecond, szFirst);
  EXPECT_NE(szSecond.find("<param tag=\"5\" >0.250</param>\r\n"), std::string::npos);
}

// Every parameter off its default; the oversampling index at 2, then at 3.
TEST_P(StateChunk, SavedProjectReopensWithEveryParameterWithAndWithoutTheZeroByte) {
  for (const float fOversampling : {2.0f / 3.0f, 1.0f}) {
    const auto pSource = Create();
    AEffect* pEffect = pSource->Effect();
    // Spreads the parameters over 0.00 to 1.00 in hundredths: index 1 gets 0.37, index 2 gets 0.74
    // and index 3 gets 111 % 101 = 10, so 0.10. As 101 is prime, the values stay distinct for up
    // to 101 parameters, and two swapped parameters would show.
    for (int i = 0; i < HostIndex::COUNT; ++i)
      pEffect->setParameter(pEffect, i, static_cast<float>((i * 37) % 101) / 100.0f);
    // Set after the loop, which would otherwise overwrite it. The same holds for the band below.
    pEffect->setParameter(pEffect, HostIndex::OVERSAMPLING, fOversampling);
    pEffect->setParameter(pEffect, HostIndex::Band(0), 0.1234f);  // the text keeps three places
    // Read back rather than taken from the values set above, since a stepped parameter such as the
    // oversampling may report the nearest step.
    const std::vector<float> vWant = Parameters(pEffect);
    for (const bool bIsPreset : {false, true}) {
      const std::string szChunk = ChunkText(pEffect, bIsPreset);
      for (const bool bKeepZero : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "oversampling " << fOversampling << (bIsPreset ? ", preset" : ", state")
                                          << (bKeepZero ? ", with" : ", without") << " the zero byte");
        const auto pTarget = Create();
        // The closing zero byte is the last one of the chunk, so cutting one byte leaves the bare
        // text.
        const std::string szBytes = bKeepZero ? szChunk : szChunk.substr(0, szChunk.size() - 1);
        EXPECT_EQ(ChunkSet(pTarget->Effect(), BytesOf(szBytes), bIsPreset), 1);
        // One store for each param line: tags 2 to 39 make 38. The count also catches a line that
        // was skipped while its parameter happened to match.
        EXPECT_EQ(pTarget->StoreCount(), 38u);
        const std::vector<float> vGot = Parameters(pTarget->Effect());
        // The tolerance is half of the last decimal place: 0.1234 is saved as 0.123 and comes back
        // 0.0004 off.
        for (int i = 0; i < HostIndex::COUNT; ++i) EXPECT_NEAR(vGot[i], vWant[i], 0.0005f) << "host index " << i;
      }
    }
  }
}

TEST_P(StateChunk, TextEndsAtTheFirstZeroByte) {
  const std::string szText =
      kMarker + "\r\n<plugin_id>1298610040</plugin_id>\r\n<param tag=\"5\" >0.3</param>\r\n";
  const std::string szAfter = "<param tag=\"6\" >0.9</param>\r\n";
  const auto pInstance = Create();
  AEffect* pEffect = pInstance->Effect();
  // The announced size covers the text behind the zero byte too, so only the zero can be what
  // stops the reader before tag 6.
  EXPECT_EQ(ChunkSet(pEffect, BytesOf(szText + std::string(1, '\0') + szAfter)), 1);
  EXPECT_EQ(pInstance->StoreCount(), 1u);
  EXPECT_FLOAT_EQ(pEffect->getParameter(pEffect, HostIndex::Band(3)), 0.3f);
  EXPECT_EQ(pEffect->getParameter(pEffect, HostIndex::Band(4)), 0.5f);
}

TEST_P(StateChunk, BinaryPatchRecordIsAppliedTheLastEntryOfATagWinning) {
  const auto pInstance = Create();
  AEffect* pEffect = pInstance->Effect();
  // A record holds plain values, not normalised ones: 3.0 for tag 37 is the index and reads back
  // as 3 / 3 = 1.0. The unknown tag 99 does not make the chunk fail.
  EXPECT_EQ(ChunkSet(pEffect, Record({{5, 0.25f}, {5, 0.8f}, {37, 3.0f}, {99, 1.0f}})), 1);
  EXPECT_FLOAT_EQ(pEffect->getParameter(pEffect, HostIndex::Band(3)), 0.8f);     // tag 5
  EXPECT_EQ(pEffect->getParameter(pEffect, HostIndex::OVERSAMPLING), 1.0f);      // oversampling index 3
}

TEST_P(StateChunk, AcceptsRecordNamesThatFillTheField) {
  SRecordLayout layout;
  // Each of these characters is one 32-bit unit, so 32 of them take all 128 bytes of the name
  // field. A reader that looked for a terminator would run on into the entries.
  layout.szName = std::u32string(32, U'\U0001F600');  // no terminating zero unit
  layout.vEntries = {{37, 2.0f}};
  // Three bytes are too few for another entry; they must be passed over without refusing the
  // record or adding a store.
  layout.cbTrailing = 3;  // a 151-byte record
  const auto pInstance = Create();
  AEffect* pEffect = pInstance->Effect();
  EXPECT_EQ(ChunkSet(pEffect, Record(layout)), 1);
  EXPECT_EQ(pEffect->getParameter(pEffect, HostIndex::OVERSAMPLING), 2.0f / 3.0f);
}

TEST_P(StateChunk, NullChunkIsRefused) {
  const auto pInstance = Create();
  AEffect* pEffect = pInstance->Effect();
  // This record would be accepted with its true size and address, so each refusal below is due to
  // the pointer or the size alone.
  std::vector<uint8_t> record = Record({{5, 0.25f}});
  EXPECT_EQ(Dispatch(pEffect, effSetChunk, 0, static_cast<VstIntPtr>(record.size()), nullptr), 0);
  EXPECT_EQ(Dispatch(pEffect, effSetChunk, 0, 0, nullptr), 0);
  EXPECT_EQ(Dispatch(pEffect, effSetChunk, 0, 0, record.data()), 0);
  EXPECT_EQ(Dispatch(pEffect, effSetChunk, 0, -1, record.data()), 0);
  EXPECT_EQ(pInstance->StoreCount(), 0u);
  EXPECT_EQ(pEffect->getParameter(pEffect, HostIndex::Band(3)), 0.5f);
}

// The program name is the host's and the editor object's: the chunk neither
// carries it nor changes it.
class StateChunkProgramName : public StateChunk {};

TEST_P(StateChunkProgramName, IsKeptApartFromTheState) {
  const auto pInstance = Create();
  AEffect* pEffect = pInstance->Effect();
  EXPECT_EQ(ProgramName(pEffect), "");
  ProgramNameSet(pEffect, "Studio Vocal");
  EXPECT_EQ(ProgramName(pEffect), "Studio Vocal");
  const std::string szChunk = ChunkText(pEffect, true);
  EXPECT_EQ(szChunk.find("Studio Vocal"), std::string::npos);

  // The names of source and target differ, so a name carried over by the chunk would show.
  const auto pOther = Create();
  ProgramNameSet(pOther->Effect(), "Other Name");
  EXPECT_EQ(ChunkSet(pOther->Effect(), BytesOf(szChunk), true), 1);
  // The binary record has a name field of its own, which must not become the program name either.
  EXPECT_EQ(ChunkSet(pOther->Effect(), Record({{5, 0.25f}}), true), 1);
  EXPECT_EQ(ProgramName(pOther->Effect()), "Other Name");
}

struct SRefusedChunk {
  // Goes into every message of the loop over the table, since one test covers all the cases.
  const char* szWhat;
  std::vector<uint8_t> bytes;
};

// Starts from a layout with one good entry and lets the caller spoil one field, so that a refusal
// can be put down to that field.
std::vector<uint8_t> RecordWith(void (*a_fnChange)(SRecordLayout&)) {
  SRecordLayout layout;
  layout.vEntries = {{5, 0.25f}};
  a_fnChange(layout);
  return Record(layout);
}

// Built during static initialisation from kMarker, which must therefore stay defined above it in
// this file. The cut records sit one byte below a limit: 140 bytes come before the entries and an
// entry takes 8, so 139 lacks the end of the first part and 147 the end of the only entry.
const SRefusedChunk k_aRefused[] = {
    {"empty", {}},
    {"the 36 marker bytes alone", BytesOf(kMarker)},
    {"marker and a line end", BytesOf(kMarker + "\r\n")},
    {"textual, wrong ID", BytesOf(kMarker + "\r\n<plugin_id>1</plugin_id>\r\n<param tag=\"5\" >0.1</param>\r\n")},
    {"textual, another plug-in's ID",
     BytesOf(kMarker + "\r\n<plugin_id>1096967012</plugin_id>\r\n<param tag=\"5\" >1</param>")},
    {"textual, spaced ID",
     BytesOf(kMarker + "\r\n<plugin_id> 1298610040</plugin_id>\r\n<param tag=\"5\" >0.1</param>\r\n")},
    {"textual, ID behind the zero byte",
     BytesOf(kMarker + std::string(1, '\0') + "<plugin_id>1298610040</plugin_id>\r\n<param tag=\"5\" >0.1</param>\r\n")},
    {"text without the marker", BytesOf("<plugin_id>1298610040</plugin_id>\r\n<param tag=\"5\" >0.1</param>\r\n")},
    {"one byte", {1}},
    {"record of 139 bytes", Cut(Record({{5, 0.25f}}), 139)},
    {"record without entries", Record(std::vector<SEntry>{})},
    {"record of 147 bytes", Cut(Record({{5, 0.25f}}), 147)},
    {"record version 2", RecordWith([](SRecordLayout& l) { l.nVersion = 2; })},
    {"record marker tag 0", RecordWith([](SRecordLayout& l) { l.nMarkerTag = 0; })},
    {"record marker value 1", RecordWith([](SRecordLayout& l) { l.fMarkerValue = 1.0f; })},
    {"record with an empty name", RecordWith([](SRecordLayout& l) { l.szName.clear(); })},
    {"record name with a lone surrogate",
     RecordWith([](SRecordLayout& l) { l.szName = U"ab" + std::u32string(1, char32_t{0xD800}); })},
    {"record name above U+10FFFF",
     RecordWith([](SRecordLayout& l) { l.szName = std::u32string(1, char32_t{0x110000}); })},
    {"record name unit 0xFFFFFFFF",
     RecordWith([](SRecordLayout& l) { l.szName = std::u32string(1, char32_t{0xFFFFFFFF}); })},
};

TEST_P(StateChunk, RefusedChunksChangeNothing) {
  // The temporary instance lives until the end of this statement, long enough for Parameters to
  // copy the values out.
  const std::vector<float> vDefaults = Parameters(Create()->Effect());
  for (const SRefusedChunk& c : k_aRefused) {
    // A new instance for each case, so that a chunk applied by mistake cannot spoil the cases
    // after it.
    const auto pInstance = Create();
    AEffect* pEffect = pInstance->Effect();
    EXPECT_EQ(ChunkSet(pEffect, c.bytes), 0) << c.szWhat;
    // Catches a store that happens to write the default value, which comparing the parameters
    // would miss.
    EXPECT_EQ(pInstance->StoreCount(), 0u) << c.szWhat;
    EXPECT_EQ(Parameters(pEffect), vDefaults) << c.szWhat;
    EXPECT_EQ(ChunkText(pEffect, false), NewInstanceText(false) + std::string(1, '\0')) << c.szWhat;
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, StateChunk, ::testing::ValuesIn(k_aDrivers), DriverName);
// These are the two drivers whose bHasEditor is true; the plain adapter has no object to hold a
// name. A derived fixture is a suite of its own and needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Drivers, StateChunkProgramName,
                         ::testing::Values(k_aDrivers[1], k_aDrivers[2]), DriverName);

// --- What only the adapter shows. ---

// Every entry reaches the device in the record's order, tags the plug-in does
// not know included (the device decides about them).
TEST(StateChunkAdapter, RecordEntriesReachTheDeviceInOrder) {
  CFakeDevice device;
  std::vector<uint8_t> record = Record({{5, 0.25f}, {5, 0.8f}, {99, 0.5f}});
  EXPECT_EQ(device.setChunk(record.data(), static_cast<int>(record.size()), false), 1);
  // Both entries for tag 5 arrive separately, so the last one wins by being stored last and not by
  // being filtered out beforehand. The check must stop the test when it fails, as the lines below
  // index the list.
  ASSERT_EQ(device.vSets.size(), 3u);
  EXPECT_EQ(device.vSets[0].nTag, 5);
  EXPECT_FLOAT_EQ(device.vSets[0].fValue, 0.25f);
  EXPECT_EQ(device.vSets[1].nTag, 5);
  EXPECT_FLOAT_EQ(device.vSets[1].fValue, 0.8f);
  EXPECT_EQ(device.vSets[2].nTag, 99);
  EXPECT_FLOAT_EQ(device.ParamValueGet(5, false), 0.8f);
}

// The record's dispatcher refuses these before the adapter sees them; the
// adapter refuses them on its own too.
TEST(StateChunkAdapter, RefusesNullAndNonPositiveSizesAndANullChunkPointer) {
  CFakeDevice device;
  std::vector<uint8_t> record = Record({{5, 0.25f}});
  EXPECT_EQ(device.setChunk(nullptr, static_cast<int>(record.size()), false), 0);
  EXPECT_EQ(device.setChunk(record.data(), 0, false), 0);
  EXPECT_EQ(device.setChunk(record.data(), -1, false), 0);
  // One device serves all the refused calls, so this shows that none of them stored anything.
  EXPECT_TRUE(device.vSets.empty());
  EXPECT_EQ(device.getChunk(nullptr, false), 0);
}

TEST(StateChunkAdapter, PatchNameNamesTheProgramAndStaysOutOfTheChunk) {
  // The editor object is needed here, because the patch name is kept in it.
  CFakeDevice device(true);
  device.SetPatchName(StrA("Studio Vocal"));
  char szName[32] = {};
  device.getProgramName(szName);
  EXPECT_STREQ(szName, "Studio Vocal");
  void* pData = nullptr;
  const int cb = device.getChunk(&pData, true);
  EXPECT_EQ(std::string(static_cast<const char*>(pData), static_cast<size_t>(cb)).find("Studio Vocal"),
            std::string::npos);
}

// A preset file takes two steps: FXP2TXP converts its bytes using the given name, title and
// version, and PluginChunkSet_TXP applies the result. Only the outcome of both together is
// checked, so a refusal may come from either step.
TEST(FxpPresetApply, OwnPresetIsAcceptedAndAnotherPluginsIsRefused) {
  const Bytes record = Record({{5, 0.25f}, {37, 1.0f}});
  const StrA szName("Preset");
  const StrA szTitle(Mavix::APP::TITLE);
  const StrA szVersion(Mavix::APP::VERSION);

  const Bytes own = Fxp(kOwnID, record);
  CFakeDevice device;
  EXPECT_TRUE(device.PluginChunkSet_TXP(
      Mavix::FXP::FXP2TXP(own.data(), own.size(), szName, szTitle, szVersion), true));
  EXPECT_FLOAT_EQ(device.ParamValueGet(5, false), 0.25f);
  // Asked for without normalising, the oversampling gives its index, the 1.0 of the record, and
  // not a third.
  EXPECT_EQ(device.ParamValueGet(37, false), 1.0f);

  const Bytes other = Fxp(kOtherID, record);
  CFakeDevice untouched;
  EXPECT_FALSE(untouched.PluginChunkSet_TXP(
      Mavix::FXP::FXP2TXP(other.data(), other.size(), szName, szTitle, szVersion), true));
  // Drops the last byte while the plug-in's own ID stays in place, so here the length alone is the
  // reason to refuse.
  const Bytes tooShort = Cut(own, own.size() - 1);
  EXPECT_FALSE(untouched.PluginChunkSet_TXP(
      Mavix::FXP::FXP2TXP(tooShort.data(), tooShort.size(), szName, szTitle, szVersion), true));
  // Covers both refused files, as they were offered to the same device.
  EXPECT_TRUE(untouched.vSets.empty());
}

}  // namespace
