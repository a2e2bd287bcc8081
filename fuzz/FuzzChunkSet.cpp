// Any bytes as a state chunk handed to an instance through the host-facing
// setChunk, then the state written back out.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FakeDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  if (a_cbData > 0x7FFFFFFF) return 0;
  // An exact copy, so that reading one byte too far is caught.
  std::vector<uint8_t> chunk(a_pData, a_pData + a_cbData);
  MavixTest::CFakeDevice device(true);
  const bool bIsPreset = (a_cbData & 1) != 0;
  device.setChunk(chunk.empty() ? nullptr : chunk.data(), static_cast<VstInt32>(chunk.size()), bIsPreset);
  void* pOut = nullptr;
  const VstInt32 cbOut = device.getChunk(&pOut, bIsPreset);
  if (pOut == nullptr || cbOut <= 0 || static_cast<const char*>(pOut)[cbOut - 1] != 0) __builtin_trap();
  return 0;
}
