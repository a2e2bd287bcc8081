#pragma once

// FXP presets built byte by byte from the published layout: a big-endian
// header of 60 bytes around a little-endian binary patch record.

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace MavixTest {

inline void _PutBigEndian(std::vector<uint8_t>& a_rBytes, size_t a_nOffset, uint32_t a_n) {
  for (int i = 0; i < 4; ++i) a_rBytes[a_nOffset + i] = static_cast<uint8_t>(a_n >> (24 - 8 * i));
}

inline void _AppendLittleEndian(std::vector<uint8_t>& a_rBytes, uint32_t a_n) {
  for (int i = 0; i < 4; ++i) a_rBytes.push_back(static_cast<uint8_t>(a_n >> (8 * i)));
}

inline uint32_t _Bits(float a_f) {
  uint32_t n;
  std::memcpy(&n, &a_f, sizeof n);
  return n;
}

inline std::vector<uint8_t> FxpBytes(uint32_t a_nPluginID, const std::vector<std::pair<int32_t, float>>& a_vParams) {
  std::vector<uint8_t> record;
  _AppendLittleEndian(record, 1);                // format version
  record.resize(record.size() + 128, 0);         // patch name, 32 UTF-32 units
  _AppendLittleEndian(record, 0xFFFFFFFFu);      // marker entry: tag -1, value 0.0
  _AppendLittleEndian(record, _Bits(0.0f));
  for (const auto& [nTag, fValue] : a_vParams) {
    _AppendLittleEndian(record, static_cast<uint32_t>(nTag));
    _AppendLittleEndian(record, _Bits(fValue));
  }
  std::vector<uint8_t> fxp(60 + record.size(), 0);
  std::memcpy(fxp.data(), "CcnK", 4);
  _PutBigEndian(fxp, 4, static_cast<uint32_t>(52 + record.size()));
  std::memcpy(fxp.data() + 8, "FPCh", 4);
  _PutBigEndian(fxp, 12, 1);
  _PutBigEndian(fxp, 16, a_nPluginID);
  _PutBigEndian(fxp, 20, 1);
  _PutBigEndian(fxp, 24, 1);
  _PutBigEndian(fxp, 56, static_cast<uint32_t>(record.size()));
  std::memcpy(fxp.data() + 60, record.data(), record.size());
  return fxp;
}

inline constexpr uint32_t ID_MG7X = 0x4D673778;

}  // namespace MavixTest
