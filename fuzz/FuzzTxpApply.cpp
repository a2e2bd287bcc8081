// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a textual patch applied to an instance.

#include <cstddef>
#include <cstdint>

#include "FakeDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  MavixTest::CFakeDevice device(true);
  const Mavix::StrA szText(reinterpret_cast<const char*>(a_pData), a_cbData);
  const bool bAccepted = device.PluginChunkSet_TXP(szText, (a_cbData & 1) != 0);
  // A refused text changes nothing.
  if (!bAccepted && !device.vSets.empty()) __builtin_trap();
  return 0;
}
