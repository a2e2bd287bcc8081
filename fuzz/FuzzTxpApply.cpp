// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a textual patch applied to an instance, and read by the patch
// reader in both modes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FakeDevice.h"
#include "engine/params/ParameterModel.h"
#include "patch/TXPReader.h"

namespace {

using Mavix::TXP::eStrictness;
using Mavix::TXP::SPatchReading;

// A strict reading takes only what the lenient one takes too, and lists the
// same lines, every one a parameter of the model; a refused text lists none.
bool _StrictAgrees(const SPatchReading& a_rLenient, const SPatchReading& a_rStrict) {
  if (!a_rStrict.bTaken) return a_rStrict.vParams.empty();
  if (!a_rLenient.bTaken || !a_rStrict.bFormatLine) return false;
  if (a_rStrict.vParams.size() != a_rLenient.vParams.size()) return false;
  for (size_t i = 0; i < a_rStrict.vParams.size(); ++i)
    if (a_rStrict.vParams[i].nTag != a_rLenient.vParams[i].nTag || !Mavix::IsParamTag(a_rStrict.vParams[i].nTag))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  MavixTest::CFakeDevice device(true);
  const Mavix::StrA szText(reinterpret_cast<const char*>(a_pData), a_cbData);
  const bool bAccepted = device.PluginChunkSet_TXP(szText, (a_cbData & 1) != 0);
  // A refused text changes nothing.
  if (!bAccepted && !device.vSets.empty()) __builtin_trap();

  // The instance applies the lenient reading's lines, value for value.
  const SPatchReading lenient = Mavix::TXP::PatchRead(szText, eStrictness::Lenient);
  if (lenient.bTaken != bAccepted) __builtin_trap();
  if (bAccepted) {
    if (device.vSets.size() != lenient.vParams.size()) __builtin_trap();
    for (size_t i = 0; i < lenient.vParams.size(); ++i)
      if (device.vSets[i].nTag != lenient.vParams[i].nTag ||
          std::memcmp(&device.vSets[i].fValue, &lenient.vParams[i].fValue, sizeof(float)) != 0 ||
          (!lenient.vParams[i].bReadable && lenient.vParams[i].fValue != 0.0f))
        __builtin_trap();
  }
  if (!_StrictAgrees(lenient, Mavix::TXP::PatchRead(szText, eStrictness::Strict))) __builtin_trap();
  return 0;
}
