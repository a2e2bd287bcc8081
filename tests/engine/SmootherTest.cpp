// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "EngineTestUtil.h"
#include "engine/stages/Smoother.h"

namespace {

using Mavix::CSmoother;

// Exact equality can end the loop because Step() sets the value to the target once it is close
// enough. The limit stops a glide that never arrives.
int _StepsToTarget(const CSmoother& a_rSmoother, float a_fFrom, float a_fTo) {
  float v = a_fFrom;
  int n = 0;
  while (v != a_fTo && n < 100000) a_rSmoother.Step(v, a_fTo), ++n;
  return n;
}

struct SGlide {
  // The step rate is fRate / nBlock, one step per block. At 44100/512 a 250 ms glide spans 21.5
  // steps: after 22 less than 1% of the way is left, and step 23 snaps to the target.
  float fRate;
  int nBlock;
  float fMs;
  int nSteps;
};

// Bypass (250 ms) and band gain (100 ms) glides, 0 to 1.
const SGlide k_aGlides[] = {
    {44100.0f, 512, 250.0f, 23}, {44100.0f, 512, 100.0f, 10}, {48000.0f, 256, 250.0f, 48},
    {48000.0f, 256, 100.0f, 20}, {44100.0f, 64, 250.0f, 174},
};

TEST(Smoother, GlideLengthsFollowTheStepRate) {
  for (const SGlide& g : k_aGlides) {
    const CSmoother smoother(g.fMs, g.fMs, 0.99f, g.fRate / float(g.nBlock));
    EXPECT_EQ(_StepsToTarget(smoother, 0.0f, 1.0f), g.nSteps) << g.fRate << "/" << g.nBlock << " " << g.fMs;
    EXPECT_EQ(_StepsToTarget(smoother, 1.0f, 0.0f), g.nSteps) << g.fRate << "/" << g.nBlock << " " << g.fMs;
  }
}

TEST(Smoother, BypassGlideThroughTheEngine) {
  for (const SGlide& g : k_aGlides) {
    // Only the 250 ms rows describe the bypass glide; the 100 ms rows are for band gains.
    if (g.fMs != 250.0f) continue;
    Mavix::CPluginDSP dsp;
    dsp.SampleRateSet(g.fRate);
    dsp.MaxBlockSizeSet(g.nBlock);
    dsp.ParamStore(Mavix::TAG_BYPASS, 1.0f, true);
    std::vector<float> left(g.nBlock), right(g.nBlock);
    float* apf[2] = {left.data(), right.data()};
    int nBlocks = 0;
    while (dsp.Engine().BypassMix() != 1.0f && nBlocks < 1000) dsp.Process(apf, 2, g.nBlock), ++nBlocks;
    // Holds only if the engine moves the mix by one step per Process() call, whatever the block
    // length.
    EXPECT_EQ(nBlocks, g.nSteps) << g.fRate << "/" << g.nBlock;
  }
}

TEST(Smoother, InitialCoefficientsAndNoRate) {
  const CSmoother bypass(250.0f, 250.0f, 0.99f, 44100.0f), parameter(100.0f, 100.0f, 0.99f, 44100.0f);
  // After 250 ms, or 11025 steps, 1% of the distance is left: 0.01^(1/11025) = 0.99958241.
  EXPECT_NEAR(bypass.Rise().fCoefficient, 0.99958241f, 1e-7f);
  EXPECT_NEAR(bypass.Fall().fCoefficient, 0.99958241f, 1e-7f);
  EXPECT_NEAR(parameter.Rise().fCoefficient, 0.99895626f, 1e-7f);
  CSmoother unknown(100.0f, 100.0f, 0.99f, 44100.0f);
  unknown.RateSet(0.0f);
  EXPECT_EQ(unknown.Rise().fCoefficient, 0.0f);
}

TEST(Smoother, SnapsWithinTheFractionAndGlidesBackWithoutQueue) {
  const CSmoother smoother(100.0f, 100.0f, 0.99f, 44100.0f / 512.0f);
  float v = 0.5f;
  // The fraction 0.99 puts the snap distance at 0.01, and the step here is 0.005.
  EXPECT_EQ(smoother.Step(v, 0.505f), 0.505f);  // half the snap distance: one step
  v = 0.0f;
  // Three steps bring v to about 0.80, and one step back takes it to about 0.47.
  for (int i = 0; i < 3; ++i) smoother.Step(v, 1.0f);
  const float fMidway = v;
  smoother.Step(v, 0.0f);  // turns back from where it stands
  EXPECT_LT(v, fMidway);
  EXPECT_GT(v, 0.0f);
}

}  // namespace
