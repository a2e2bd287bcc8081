// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a WAV or FLAC file whose metadata graviq reads beside
// libsndfile: the scan reads only within the file, and the cue texts it keeps
// are whole list entries ready to be written into a WAV.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ContainerExtras.h"

namespace {

uint32_t _Le32(unsigned char const* a_p) {
  return a_p[0] | (a_p[1] << 8) | (a_p[2] << 16) | (uint32_t{a_p[3]} << 24);
}

// "adtl", then entries of an 8-byte header and an even length each, exactly
// to the end; a_nEntries of them.
bool _WholeEntries(std::string const& a_rszList, int a_nEntries) {
  if (a_rszList.compare(0, 4, "adtl") != 0) return false;
  auto const* pList = reinterpret_cast<unsigned char const*>(a_rszList.data());
  size_t nAt = 4;
  int nCount = 0;
  while (nAt + 8 <= a_rszList.size()) {
    const size_t nLength = _Le32(pList + nAt + 4);
    nAt += 8 + nLength + (nLength & 1);
    ++nCount;
  }
  return nAt == a_rszList.size() && nCount == a_nEntries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  const Graviq::SContainerExtras extras = Graviq::ContainerExtrasScan(
      [&](uint64_t a_nOffset, void* a_pBuffer, size_t a_nSize) {
        if (a_nOffset > a_cbData || a_nSize > a_cbData - a_nOffset) __builtin_trap();  // beyond the file
        std::memcpy(a_pBuffer, a_pData + a_nOffset, a_nSize);
        return true;
      },
      a_cbData);
  if (extras.szCueTexts.empty() != (extras.nCueTexts == 0)) __builtin_trap();
  if (!extras.szCueTexts.empty() && !_WholeEntries(extras.szCueTexts, extras.nCueTexts)) __builtin_trap();
  return 0;
}
