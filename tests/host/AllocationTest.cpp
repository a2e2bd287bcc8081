// SPDX-License-Identifier: GPL-3.0-or-later
// The audio path allocates nothing: every operator new made while the host's
// processing call runs is counted, whatever the block length or settings.

#include <gtest/gtest.h>

#include <vector>

#include "CountingAllocator.h"
#include "PluginHost.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

namespace {

long AllocationsDuring(AEffect* a_pEffect, std::vector<float>& a_rLeft, std::vector<float>& a_rRight) {
  float* io[2] = {a_rLeft.data(), a_rRight.data()};
  MavixTest::CAllocationCounter counter;
  a_pEffect->processReplacing(a_pEffect, io, io, static_cast<VstInt32>(a_rLeft.size()));
  return counter.Count();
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
    e->setParameter(e, HostIndex::OVERSAMPLING, s.oversampling);
    e->setParameter(e, HostIndex::HIGH_QUALITY, s.highQuality);
    e->setParameter(e, HostIndex::LOW_CUT, s.lowCut);
    e->setParameter(e, HostIndex::BYPASS, s.bypass);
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
