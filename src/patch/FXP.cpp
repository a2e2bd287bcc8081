// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/FXP.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/Assert.h"
#include "patch/ByteOrder.h"
#include "patch/FXPInternal.h"
#include "patch/PatchRecord.h"
#include "patch/TXPFormat.h"

namespace Mavix::FXP {

namespace {

// FXP header, all fields big-endian 32-bit.
constexpr size_t kOffsetMagic = 0;
constexpr size_t kOffsetRestLength = 4;
constexpr size_t kOffsetKind = 8;
constexpr size_t kOffsetFormatVersion = 12;
constexpr size_t kOffsetPluginID = 16;
constexpr size_t kOffsetPluginVersion = 20;
constexpr size_t kOffsetParamCount = 24;
// The 28 bytes between the parameter count, which ends at 28, and this field are the program name.
// Neither the readers nor the writer here touch them.
constexpr size_t kOffsetChunkSize = 56;
constexpr size_t kHeaderSize = 60;
// The rest-length field holds the chunk size plus 52, the header bytes behind the first two
// fields. The cap of 0x7FFFFFFF - 52 keeps that sum within a positive signed 32-bit number.
constexpr uint32_t kMaxChunkSize = 0x7FFFFFFFu - (kHeaderSize - 8);

const uint8_t* _Bytes(const void* a_p) { return static_cast<const uint8_t*>(a_p); }

// The array parameter takes a four-letter literal with its terminator; the terminator is not
// copied, so the field behind stays intact.
void _WriteFourCC(uint8_t* a_pBytes, const char (&a_szCode)[5]) { std::memcpy(a_pBytes, a_szCode, 4); }

}  // namespace

PatchParamList _ReadFXP(const void* a_pData, unsigned long a_cbSize) {
  using namespace PatchRecord;
  PatchParamList vParams;
  // Below 140 bytes the marker could not be read whole, and the subtraction that counts the
  // entries would wrap round to a huge number.
  if (a_pData == nullptr || a_cbSize < OFFSET_FIRST_PARAM) return vParams;
  const uint8_t* pBytes = _Bytes(a_pData);
  if (static_cast<int32_t>(ByteOrder::ReadLE32(pBytes)) != FORMAT_VERSION) return vParams;
  const auto nMarkerTag = static_cast<int32_t>(ByteOrder::ReadLE32(pBytes + OFFSET_MARKER));
  const auto fMarkerValue = std::bit_cast<float>(ByteOrder::ReadLE32(pBytes + OFFSET_MARKER + 4));
  // The negated comparison also refuses a NaN, which a plain != 0 test would refuse too but a < or
  // > test would let through; -0.0 passes.
  if (nMarkerTag != MARKER_TAG || !(fMarkerValue == 0.0f)) return vParams;

  // Trailing bytes that do not fill an entry are ignored: 159 bytes give (159 - 140) / 8 = 2
  // entries with 3 bytes left over. Exactly 140 bytes give an empty list, the same result as a
  // malformed record.
  const size_t nEntries = (a_cbSize - OFFSET_FIRST_PARAM) / ENTRY_SIZE;
  vParams.reserve(nEntries);
  for (size_t i = 0; i < nEntries; ++i) {
    const uint8_t* pEntry = pBytes + OFFSET_FIRST_PARAM + i * ENTRY_SIZE;
    // Tags and values go on unchecked, repeated tags included; the reader of the text decides what
    // to do with them.
    vParams.push_back({static_cast<int32_t>(ByteOrder::ReadLE32(pEntry)),
                       std::bit_cast<float>(ByteOrder::ReadLE32(pEntry + 4))});
  }
  return vParams;
}

StrA _CreateTXP(const PatchParamList& a_rvParams, const StrA& a_rszAppTitle, const StrA& a_rszAppVersion,
                int a_nVst24UniqueID, const StrA& a_rszPatchName) {
  // A malformed record arrives here as an empty list, so this one test turns a failed read into
  // the empty text that both converters return on failure.
  if (a_rvParams.empty() || a_nVst24UniqueID == 0) return StrA();
  StrA szText = TXP::HeaderLines(a_rszAppTitle, a_rszAppVersion, a_nVst24UniqueID, a_rszPatchName);
  szText.append("<patch_info>FXP-converted</patch_info>").append(TXP::LINE_END);
  for (const SPatchParam& rParam : a_rvParams) szText.append(TXP::ParamLine(rParam.nTag, rParam.fValue));
  return szText;
}

StrA PATCH2TXP(const void* a_pFXPChunk, unsigned long a_cbFXPChunk, const StrA& a_rszFXPName,
               const StrA& a_rszAppTitle, int a_PluginID, const StrA& a_rszAppVersion) {
  MAVIX_ASSERT(a_pFXPChunk);
  MAVIX_ASSERT(a_cbFXPChunk > 0);
  MAVIX_ASSERT(a_rszAppTitle);
  MAVIX_ASSERT(a_rszAppVersion);
  if (a_rszFXPName.empty()) return StrA();
  return _CreateTXP(_ReadFXP(a_pFXPChunk, a_cbFXPChunk), a_rszAppTitle, a_rszAppVersion, a_PluginID,
                    a_rszFXPName);
}

StrA FXP2TXP(const void* a_pFXP, unsigned long a_cbFXP, const StrA& a_rszFXPName, const StrA& a_rszAppTitle,
             const StrA& a_rszAppVersion) {
  MAVIX_ASSERT(a_rszAppTitle);
  MAVIX_ASSERT(a_rszAppVersion);
  // The size test has to come before any header field is read, and it keeps the subtraction below
  // from wrapping.
  if (a_rszFXPName.empty() || a_pFXP == nullptr || a_cbFXP < kHeaderSize) return StrA();
  const uint8_t* pBytes = _Bytes(a_pFXP);
  const uint32_t cbChunk = ByteOrder::ReadBE32(pBytes + kOffsetChunkSize);
  // Comparing with the bytes left, rather than adding the header to cbChunk, cannot overflow where
  // unsigned long has 32 bits. In a 200-byte block a chunk of 140 passes and one of 141 is
  // refused.
  if (cbChunk > a_cbFXP - kHeaderSize) return StrA();
  const PatchParamList vParams = _ReadFXP(pBytes + kHeaderSize, cbChunk);
  const auto nPluginID = static_cast<int32_t>(ByteOrder::ReadBE32(pBytes + kOffsetPluginID));
  return _CreateTXP(vParams, a_rszAppTitle, a_rszAppVersion, nPluginID, a_rszFXPName);
}

unsigned long LoadPatchFromFxp(const void* a_pFXP, void* a_pDest, unsigned long a_cbDest, int a_nExpectedID) {
  if (a_pFXP == nullptr || a_pDest == nullptr || a_cbDest == 0) return 0;
  const uint8_t* pBytes = _Bytes(a_pFXP);
  // The unsigned field is cast to signed so that an ID with its top bit set still matches the int
  // passed in.
  if (static_cast<int32_t>(ByteOrder::ReadBE32(pBytes + kOffsetPluginID)) != a_nExpectedID) return 0;
  // A chunk larger than the destination is cut, not refused: 300 chunk bytes into a 200-byte
  // destination copy 200 and return 200.
  const unsigned long cbCopy =
      std::min<unsigned long>(ByteOrder::ReadBE32(pBytes + kOffsetChunkSize), a_cbDest);
  std::memcpy(a_pDest, pBytes + kHeaderSize, cbCopy);
  return cbCopy;
}

unsigned long LoadPatchFromFxp(const void* a_pFXP, unsigned long a_cbFXP, void* a_pDest,
                               unsigned long a_cbDest, int a_nExpectedID) {
  // Guards the subtraction below. A block of exactly 60 bytes passes, but leaves a limit of 0,
  // which the other overload refuses.
  if (a_pFXP == nullptr || a_cbFXP < kHeaderSize) return 0;
  // A chunk size beyond the block is cut to what the block holds.
  return LoadPatchFromFxp(a_pFXP, a_pDest, std::min(a_cbDest, a_cbFXP - kHeaderSize), a_nExpectedID);
}

unsigned long GetSizeForExport() { return kHeaderSize; }

void SavePatchToFxp_depr(void* a_pFXP, const void* a_psPatch, unsigned long a_cbPatch, int a_nPluginID,
                         char*) {
  MAVIX_ASSERT(a_pFXP);
  MAVIX_ASSERT(a_psPatch);
  MAVIX_ASSERT(a_cbPatch > 0 && a_cbPatch <= kMaxChunkSize);
  auto* pBytes = static_cast<uint8_t*>(a_pFXP);
  const auto cbPatch = static_cast<uint32_t>(a_cbPatch);
  _WriteFourCC(pBytes + kOffsetMagic, "CcnK");
  // Counts what follows this field, so the magic and the field itself (8 bytes) are left out: a
  // 100-byte patch writes 152.
  ByteOrder::WriteBE32(pBytes + kOffsetRestLength, cbPatch + (kHeaderSize - 8));
  _WriteFourCC(pBytes + kOffsetKind, "FPCh");
  ByteOrder::WriteBE32(pBytes + kOffsetFormatVersion, 1);
  // The cast keeps the bit pattern, so a negative ID reads back unchanged in FXP2TXP and
  // LoadPatchFromFxp.
  ByteOrder::WriteBE32(pBytes + kOffsetPluginID, static_cast<uint32_t>(a_nPluginID));
  ByteOrder::WriteBE32(pBytes + kOffsetPluginVersion, 1);
  ByteOrder::WriteBE32(pBytes + kOffsetParamCount, 1);
  ByteOrder::WriteBE32(pBytes + kOffsetChunkSize, cbPatch);
  std::memcpy(pBytes + kHeaderSize, a_psPatch, a_cbPatch);
}

}  // namespace Mavix::FXP
