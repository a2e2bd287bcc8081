// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Binary patch records and FXP presets laid out byte by byte, independently of
// the code under test: little-endian records, big-endian FXP headers.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace MavixTest {

using Bytes = std::vector<uint8_t>;

inline void PutLE32(Bytes& a_rBytes, uint32_t a_n) {
  for (int i = 0; i < 4; ++i) a_rBytes.push_back(static_cast<uint8_t>(a_n >> (8 * i)));
}
inline void PutBE32(Bytes& a_rBytes, uint32_t a_n) {
  for (int i = 3; i >= 0; --i) a_rBytes.push_back(static_cast<uint8_t>(a_n >> (8 * i)));
}
inline void PutText(Bytes& a_rBytes, const char* a_sz, size_t a_cb) {
  for (size_t i = 0; i < a_cb; ++i) a_rBytes.push_back(static_cast<uint8_t>(a_sz[i]));
}

struct SEntry {
  int32_t nTag;
  float fValue;
};

struct SRecordLayout {
  int32_t nVersion = 1;
  std::u32string szName = U"Warm Mix";  // up to 32 units; shorter ones get a zero unit
  int32_t nMarkerTag = -1;
  float fMarkerValue = 0.0f;
  std::vector<SEntry> vEntries;
  size_t cbTrailing = 0;  // bytes of 0xEE behind the last whole entry
};

inline Bytes Record(const SRecordLayout& a_rLayout) {
  Bytes bytes;
  PutLE32(bytes, static_cast<uint32_t>(a_rLayout.nVersion));
  for (size_t i = 0; i < 32; ++i)
    PutLE32(bytes, i < a_rLayout.szName.size() ? static_cast<uint32_t>(a_rLayout.szName[i]) : 0u);
  PutLE32(bytes, static_cast<uint32_t>(a_rLayout.nMarkerTag));
  PutLE32(bytes, std::bit_cast<uint32_t>(a_rLayout.fMarkerValue));
  for (const SEntry& rEntry : a_rLayout.vEntries) {
    PutLE32(bytes, static_cast<uint32_t>(rEntry.nTag));
    PutLE32(bytes, std::bit_cast<uint32_t>(rEntry.fValue));
  }
  bytes.insert(bytes.end(), a_rLayout.cbTrailing, 0xEE);
  return bytes;
}

inline Bytes Record(std::vector<SEntry> a_vEntries) {
  SRecordLayout layout;
  layout.vEntries = std::move(a_vEntries);
  return Record(layout);
}

// The first a_cb bytes.
inline Bytes Cut(Bytes a_bytes, size_t a_cb) {
  a_bytes.resize(a_cb);
  return a_bytes;
}

// An FXP of kind FPCh around a chunk. a_nDeclaredSize overrides the chunk size
// field (for chunks that claim more than the file holds).
inline Bytes Fxp(int32_t a_nPluginID, const Bytes& a_rChunk, int64_t a_nDeclaredSize = -1) {
  Bytes bytes;
  PutText(bytes, "CcnK", 4);
  PutBE32(bytes, static_cast<uint32_t>(a_rChunk.size() + 52));
  PutText(bytes, "FPCh", 4);
  PutBE32(bytes, 1);
  PutBE32(bytes, static_cast<uint32_t>(a_nPluginID));
  PutBE32(bytes, 1);
  PutBE32(bytes, 1);
  char szProgram[28] = "Factory Preset";
  PutText(bytes, szProgram, sizeof(szProgram));
  PutBE32(bytes, static_cast<uint32_t>(a_nDeclaredSize >= 0 ? a_nDeclaredSize
                                                            : static_cast<int64_t>(a_rChunk.size())));
  bytes.insert(bytes.end(), a_rChunk.begin(), a_rChunk.end());
  return bytes;
}

inline constexpr int32_t kOwnID = 1298610040;  // "Mg7x"
inline constexpr int32_t kOtherID = ('A' << 24) | ('b' << 16) | ('c' << 8) | 'd';

}  // namespace MavixTest
