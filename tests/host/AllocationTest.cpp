// The audio path allocates nothing: every operator new made while the host's
// processing call runs is counted, whatever the block length or settings.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "PluginHost.h"

namespace {
std::atomic<bool> s_bCounting{false};
std::atomic<long> s_nAllocations{0};
}  // namespace

void* operator new(std::size_t a_cb) {
  if (s_bCounting.load(std::memory_order_relaxed)) s_nAllocations.fetch_add(1);
  if (void* p = std::malloc(a_cb ? a_cb : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t a_cb) { return operator new(a_cb); }
void operator delete(void* a_p) noexcept { std::free(a_p); }
void operator delete[](void* a_p) noexcept { std::free(a_p); }
void operator delete(void* a_p, std::size_t) noexcept { std::free(a_p); }
void operator delete[](void* a_p, std::size_t) noexcept { std::free(a_p); }

namespace {

long AllocationsDuring(AEffect* a_pEffect, std::vector<float>& a_rLeft, std::vector<float>& a_rRight) {
  float* io[2] = {a_rLeft.data(), a_rRight.data()};
  s_nAllocations = 0;
  s_bCounting = true;
  a_pEffect->processReplacing(a_pEffect, io, io, static_cast<VstInt32>(a_rLeft.size()));
  s_bCounting = false;
  return s_nAllocations.load();
}

}  // namespace

TEST(AudioPath, AllocatesNothingAtAnyBlockLengthOrSetting) {
  MavixTest::CPluginHost host;
  AEffect* e = host.Create();
  ASSERT_NE(e, nullptr);
  host.Prepare(e, 48000.0f, 512);
  struct Setting {
    float oversampling, highQuality, lowCut, bypass;
  };
  const Setting settings[] = {{0, 0, 0, 0}, {1.0f / 3, 0, 1, 0}, {2.0f / 3, 1, 0, 0},
                              {1, 1, 1, 0}, {1, 0, 1, 1},       {0, 0, 0, 0}};
  int round = 0;
  for (const Setting& s : settings) {
    e->setParameter(e, 36, s.oversampling);
    e->setParameter(e, 35, s.highQuality);
    e->setParameter(e, 34, s.lowCut);
    e->setParameter(e, 37, s.bypass);
    for (int frames : {64, 512, 100, 4096, 1}) {
      for (int band = 0; band < 32; ++band)
        e->setParameter(e, band, (band + round) % 2 ? 0.8f : 0.2f);
      ++round;
      std::vector<float> left(frames, 0.1f), right(frames, -0.1f);
      EXPECT_EQ(AllocationsDuring(e, left, right), 0) << frames << " frames";
    }
  }
  // A smaller announcement later shrinks nothing and allocates nothing on the audio path.
  host.Dispatch(e, effSetBlockSize, 0, 256);
  std::vector<float> left(512, 0.1f), right(512, 0.1f);
  EXPECT_EQ(AllocationsDuring(e, left, right), 0);
}
