// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "engine/PluginDSP.h"

#include "CountingAllocator.h"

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
  MavixTest::CAllocationCounter counter;
  for (const SSetting& s : aSettings) {
    pDsp->ParamStore(s.nTag, s.fValue, true);
    for (int nFrames : {64, 512, 100, 4096}) {
      pDsp->Process(apf, 2, nFrames);
      pDsp->IndicationUpdate();
    }
  }
  pDsp->MaxBlockSizeSet(256);  // never shrinks
  EXPECT_EQ(counter.Count(), 0);
  delete pDsp;
}

}  // namespace
