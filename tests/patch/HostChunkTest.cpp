// SPDX-License-Identifier: GPL-3.0-or-later
// State chunks through the built plug-in module, driven only through the
// AEffect record as a host drives it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ExpectedTexts.h"
#include "PatchFixtures.h"
#include "PluginHost.h"
#include "HostIndices.h"

using namespace MavixTest;

namespace {

// A null pointer or a size of zero or less gives an empty string, so a failed fetch shows up as a
// text mismatch in the caller. The bytes are copied by length and not up to the first zero, which
// keeps the chunk's closing zero byte in the result.
std::string GetChunk(CPluginHost& a_rHost, AEffect* a_pEffect, bool a_bIsPreset) {
  void* pData = nullptr;
  const auto cb = a_rHost.Dispatch(a_pEffect, effGetChunk, a_bIsPreset ? 1 : 0, 0, &pData);
  if (!pData || cb <= 0) return std::string();
  return std::string(static_cast<const char*>(pData), static_cast<size_t>(cb));
}

// Takes the bytes by value because the dispatcher wants a pointer to writable memory. The copy
// lives until the call has returned.
VstIntPtr SetChunk(CPluginHost& a_rHost, AEffect* a_pEffect, std::vector<uint8_t> a_bytes, bool a_bIsPreset) {
  return a_rHost.Dispatch(a_pEffect, effSetChunk, a_bIsPreset ? 1 : 0, static_cast<VstIntPtr>(a_bytes.size()),
                          a_bytes.data());
}

std::vector<uint8_t> BytesOf(const std::string& a_sz) { return {a_sz.begin(), a_sz.end()}; }

// Reads the 38 host parameters by host index through the record's own getter, so the values are
// normalised and in host order, not tag order.
std::vector<float> Parameters(AEffect* a_pEffect) {
  std::vector<float> v;
  for (int i = 0; i < 38; ++i) v.push_back(a_pEffect->getParameter(a_pEffect, i));
  return v;
}

}  // namespace

TEST(HostStateChunk, NewInstanceHandsOutThe44LineText) {
  CPluginHost host;
  AEffect* pEffect = host.Create();
  ASSERT_NE(pEffect, nullptr);
  // Index 0 asks for the whole bank and index 1 for the current program. Both carry one zero byte
  // behind the text.
  for (const bool bIsPreset : {false, true})
    EXPECT_EQ(GetChunk(host, pEffect, bIsPreset), NewInstanceText(bIsPreset) + std::string(1, '\0'));
}

TEST(HostStateChunk, SavedProjectReopensWithEveryParameter) {
  CPluginHost host;
  AEffect* pSource = host.Create();
  ASSERT_NE(pSource, nullptr);
  // 101 is prime, so the 38 values all differ, which makes swapped parameters visible: index 1
  // gets 0.37, index 2 gets 0.74, and index 3 gets 0.10 from 111 % 101.
  for (int i = 0; i < 38; ++i) pSource->setParameter(pSource, i, static_cast<float>((i * 37) % 101) / 100.0f);
  // Index 2 of 0 to 3 is 2/3 when normalised, so the choice sits exactly on one of its steps.
  pSource->setParameter(pSource, HostIndex::OVERSAMPLING, 2.0f / 3.0f);  // oversampling by 4
  // The wanted values are read back from the source, so the target is compared with what the
  // source made of each value.
  const std::vector<float> vWant = Parameters(pSource);

  for (const bool bIsPreset : {false, true}) {
    const std::string szChunk = GetChunk(host, pSource, bIsPreset);
    for (const bool bKeepZero : {true, false}) {
      AEffect* pTarget = host.Create();
      // Drops the calls recorded up to here, so that the 38 automation calls counted below belong
      // to the set-chunk alone.
      host.ClearCalls();
      const std::string szBytes = bKeepZero ? szChunk : szChunk.substr(0, szChunk.size() - 1);
      EXPECT_EQ(SetChunk(host, pTarget, BytesOf(szBytes), bIsPreset), 1);
      EXPECT_EQ(host.CallsWith(audioMasterAutomate).size(), 38u);
      const std::vector<float> vGot = Parameters(pTarget);
      // The text holds three decimals, so rounding may move a value by half of the last place,
      // 0.0005.
      for (int i = 0; i < 38; ++i) EXPECT_NEAR(vGot[i], vWant[i], 0.0005f) << "host index " << i;
      host.Close(pTarget);
    }
  }
}

TEST(HostStateChunk, BinaryPatchRecordIsApplied) {
  CPluginHost host;
  AEffect* pEffect = host.Create();
  // Records hold plain values: 3 for tag 37 is the highest oversampling index and reads back as
  // 1.0 normalised. Tag 99 belongs to no host parameter, yet does not make the record fail.
  EXPECT_EQ(SetChunk(host, pEffect, Record({{5, 0.25f}, {37, 3.0f}, {99, 1.0f}}), false), 1);
  EXPECT_FLOAT_EQ(pEffect->getParameter(pEffect, HostIndex::Band(3)), 0.25f);  // tag 5
  EXPECT_FLOAT_EQ(pEffect->getParameter(pEffect, HostIndex::OVERSAMPLING), 1.0f);  // oversampling index 3
}

TEST(HostStateChunk, RefusedChunksChangeNothing) {
  CPluginHost host;
  AEffect* pEffect = host.Create();
  const std::vector<float> vBefore = Parameters(pEffect);
  host.ClearCalls();
  const std::string szMarker = "<patch_format>textual</patch_format>";
  // Four refusals: a marker without an ID, another plug-in's ID, a record without entries, and a
  // one-entry record cut one byte short of its 148.
  for (const std::vector<uint8_t>& rBytes :
       {BytesOf(szMarker),
        BytesOf(szMarker + "\r\n<plugin_id>1096967012</plugin_id>\r\n<param tag=\"5\" >1</param>"),
        Record(std::vector<SEntry>{}), Cut(Record({{5, 1.0f}}), 147)})
    EXPECT_EQ(SetChunk(host, pEffect, rBytes, false), 0);
  EXPECT_EQ(host.Dispatch(pEffect, effSetChunk, 0, 0, nullptr), 0);
  EXPECT_EQ(Parameters(pEffect), vBefore);
  // The host must not hear of automation for a chunk that was refused.
  EXPECT_TRUE(host.CallsWith(audioMasterAutomate).empty());
}

TEST(HostStateChunk, ProgramNameStaysOutOfTheState) {
  CPluginHost host;
  AEffect* pEffect = host.Create();
  char szName[] = "Studio Vocal";
  host.Dispatch(pEffect, effSetProgramName, 0, 0, szName);
  const std::string szChunk = GetChunk(host, pEffect, true);
  EXPECT_EQ(szChunk.find("Studio Vocal"), std::string::npos);
  AEffect* pOther = host.Create();
  char szOther[] = "Other";
  host.Dispatch(pOther, effSetProgramName, 0, 0, szOther);
  EXPECT_EQ(SetChunk(host, pOther, BytesOf(szChunk), true), 1);
  // Room for the 24 characters VST 2 allows for a program name, and the closing zero.
  char szRead[25] = {};
  host.Dispatch(pOther, effGetProgramName, 0, 0, szRead);
  EXPECT_STREQ(szRead, "Other");
}
