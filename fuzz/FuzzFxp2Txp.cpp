// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an FXP preset file: converted into a textual patch, and its
// chunk copied out with the block length known.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "patch/FXP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  const std::vector<uint8_t> fxp(a_pData, a_pData + a_cbData);
  const void* pFxp = fxp.empty() ? nullptr : fxp.data();
  const Mavix::StrA szText = Mavix::FXP::FXP2TXP(pFxp, fxp.size(), Mavix::StrA("Fuzz"),
                                                 Mavix::StrA("Mavix Graviq"), Mavix::StrA("1.0.0.0"));
  static constexpr char kMarker[] = "<patch_format>textual</patch_format>\r\n";
  if (!szText.empty() && szText.compare(0, sizeof(kMarker) - 1, kMarker) != 0) __builtin_trap();

  uint8_t dest[256];
  const int32_t nID = fxp.size() >= 20
                          ? static_cast<int32_t>((uint32_t{fxp[16]} << 24) | (uint32_t{fxp[17]} << 16) |
                                                 (uint32_t{fxp[18]} << 8) | fxp[19])
                          : 0;
  if (Mavix::FXP::LoadPatchFromFxp(pFxp, fxp.size(), dest, sizeof(dest), nID) > sizeof(dest))
    __builtin_trap();
  return 0;
}
