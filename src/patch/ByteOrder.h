// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// 32-bit fields of files and chunks, read and written one byte at a time: the
// data may sit at any address and the host's byte order plays no part.
namespace Mavix::ByteOrder {

inline uint32_t ReadBE32(const uint8_t* a_pBytes) {
  return (uint32_t{a_pBytes[0]} << 24) | (uint32_t{a_pBytes[1]} << 16) | (uint32_t{a_pBytes[2]} << 8) |
         uint32_t{a_pBytes[3]};
}

inline uint32_t ReadLE32(const uint8_t* a_pBytes) {
  return (uint32_t{a_pBytes[3]} << 24) | (uint32_t{a_pBytes[2]} << 16) | (uint32_t{a_pBytes[1]} << 8) |
         uint32_t{a_pBytes[0]};
}

inline void WriteBE32(uint8_t* a_pBytes, uint32_t a_nValue) {
  a_pBytes[0] = static_cast<uint8_t>(a_nValue >> 24);
  a_pBytes[1] = static_cast<uint8_t>(a_nValue >> 16);
  a_pBytes[2] = static_cast<uint8_t>(a_nValue >> 8);
  a_pBytes[3] = static_cast<uint8_t>(a_nValue);
}

}  // namespace Mavix::ByteOrder
