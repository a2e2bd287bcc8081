#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/PluginDSP.h"

// Every allocation in this program passes through here, so the audio path
// can be shown to allocate nothing.
namespace {
std::atomic<long> g_nAllocations{0};
}

void* operator new(std::size_t a_cb) {
  g_nAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(a_cb ? a_cb : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t a_cb) { return operator new(a_cb); }
void operator delete(void* a_p) noexcept { std::free(a_p); }
void operator delete[](void* a_p) noexcept { std::free(a_p); }
void operator delete(void* a_p, std::size_t) noexcept { std::free(a_p); }
void operator delete[](void* a_p, std::size_t) noexcept { std::free(a_p); }

namespace {

TEST(AudioPath, ProcessingAllocatesNothing) {
  auto* pDsp = new Mavix::CPluginDSP;
  pDsp->SampleRateSet(48000.0f);
  pDsp->MaxBlockSizeSet(512);
  std::vector<float> left(8192, 0.25f), right(8192, -0.25f);
  float* apf[2] = {left.data(), right.data()};
  struct SSetting {
    int nTag;
    float fValue;
  };
  // Each setting is followed by every block size: glides, redesigns, a new
  // factor and a block longer than the buffers.
  const SSetting aSettings[] = {{2, 0.5f},  {20, 1.0f}, {37, 1.0f}, {38, 1.0f}, {36, 1.0f},
                                {35, 1.0f}, {34, 0.8f}, {39, 1.0f}, {39, 0.0f}, {37, 0.0f}};
  const long nBefore = g_nAllocations.load();
  for (const SSetting& s : aSettings) {
    pDsp->ParamStore(s.nTag, s.fValue, true);
    for (int nFrames : {64, 512, 100, 4096}) {
      pDsp->Process(apf, 2, nFrames);
      pDsp->IndicationUpdate();
    }
  }
  EXPECT_EQ(g_nAllocations.load(), nBefore);
  pDsp->MaxBlockSizeSet(256);  // never shrinks
  EXPECT_EQ(g_nAllocations.load(), nBefore);
  delete pDsp;
}

}  // namespace
