// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a state chunk handed to a plug-in instance through the
// host-facing setChunk, then the state written back out. A refused chunk must
// leave every parameter as it was.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shell/DeviceDSP.h"
#include "shell/TagTable.h"

namespace {

VstIntPtr _Host(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 2400; }

std::array<float, Mavix::HOST_PARAM_COUNT> _Parameters(const Mavix::CDeviceDSP& a_rDevice) {
  std::array<float, Mavix::HOST_PARAM_COUNT> afValues{};
  for (int i = 0; i < Mavix::HOST_PARAM_COUNT; ++i)
    afValues[i] = a_rDevice.ParamValueGet(Mavix::TAG_TABLE[i], false);
  return afValues;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  if (a_cbData > 0x7FFFFFFF) return 0;
  // An exact copy, so that reading one byte too far is caught.
  std::vector<uint8_t> chunk(a_pData, a_pData + a_cbData);
  Mavix::CDeviceDSP device(&_Host);
  const auto afBefore = _Parameters(device);
  const bool bIsPreset = (a_cbData & 1) != 0;
  const VstInt32 nAccepted =
      device.setChunk(chunk.empty() ? nullptr : chunk.data(), static_cast<VstInt32>(chunk.size()), bIsPreset);
  if (nAccepted == 0 && std::memcmp(afBefore.data(), _Parameters(device).data(), sizeof(afBefore)) != 0)
    __builtin_trap();
  void* pOut = nullptr;
  const VstInt32 cbOut = device.getChunk(&pOut, bIsPreset);
  if (pOut == nullptr || cbOut <= 0 || static_cast<const char*>(pOut)[cbOut - 1] != 0) __builtin_trap();
  return 0;
}
