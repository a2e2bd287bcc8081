// SPDX-License-Identifier: GPL-3.0-or-later
// A NaN or infinite input sample shows on the meter as an overload and leaves
// it finite, and the host's floating-point environment comes back unchanged.
// (Recovery after such a sample, on every processing path, is in
// tests/robustness/NonFiniteInputTest.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "EngineTestUtil.h"
#include "Signals.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

using namespace Mavix;

TEST(NonFiniteInput, MeterShowsOverloadAndStaysFinite) {
  CPluginDSP dsp;
  dsp.SampleRateSet(44100.0f);
  dsp.MaxBlockSizeSet(64);
  std::vector<float> left(64, 0.1f), right(64, 0.1f);
  left[3] = std::numeric_limits<float>::infinity();
  right[5] = std::numeric_limits<float>::quiet_NaN();
  float* apf[2] = {left.data(), right.data()};
  dsp.Process(apf, 2, 64);
  EXPECT_TRUE(std::isfinite(dsp.Engine().MeterPeak(0)));
  EXPECT_GT(dsp.Engine().MeterPeak(0), 0.707f);
  EXPECT_TRUE(std::isfinite(dsp.Engine().MeterPeak(1)));
}

#if defined(__x86_64__)
// Flush-to-zero, subnormals-are-zero, rounding toward zero and a raised flag:
// the host gets exactly this back, and the output does not depend on it.
TEST(FloatEnvironment, HostModeComesBackAndDoesNotChangeTheOutput) {
  constexpr unsigned k_nHostMode = 0x1F80u | 0x8000u | 0x0040u | 0x6000u | 0x0020u;
  std::vector<float> input(2000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = (i % 7 == 0) ? 1e-40f : 0.4f * std::sin(0.01f * float(i));
  std::vector<float> outputs[2];
  for (int nRun = 0; nRun < 2; ++nRun) {
    CPluginDSP dsp;
    dsp.SampleRateSet(44100.0f);
    dsp.MaxBlockSizeSet(500);
    for (int b = 0; b < BAND_COUNT; ++b) dsp.ParamStore(TAG_BAND_FIRST + b, b % 2 ? 0.9f : 0.2f, true);
    dsp.ParamStore(TAG_OVERSAMPLING, 1.0f, false);
    std::vector<float> left(input), right(input);
    for (size_t i = 0; i < input.size(); i += 500) {
      float* apf[2] = {left.data() + i, right.data() + i};
      const unsigned nBefore = _mm_getcsr();
      if (nRun == 1) _mm_setcsr(k_nHostMode);
      dsp.Process(apf, 2, 500);
      if (nRun == 1) {
        EXPECT_EQ(_mm_getcsr(), k_nHostMode);
        _mm_setcsr(nBefore);
      }
    }
    outputs[nRun] = left;
  }
  EXPECT_EQ(std::memcmp(outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof(float)), 0);
}
#endif

}  // namespace

namespace {

// At host rates below 40 kHz the highest bands lie beyond the Nyquist
// frequency (below 60 Hz the low cut's corner too); they must neither blow up
// nor touch the signal: the output equals that with the band at 0 dB.
TEST(BandsBeyondNyquist, PassTheSignalUnchanged) {
  struct SCase {
    float fRate;
    int nBand;
  };
  const SCase aCases[] = {{32000.0f, 31}, {22050.0f, 30}, {8000.0f, 27}, {30.0f, 0}};
  for (const SCase& c : aCases) {
    std::vector<float> input(4096);
    for (size_t i = 0; i < input.size(); ++i) input[i] = 0.5f * std::sin(0.02f * float(i));
    std::vector<float> outputs[2];
    for (int nRun = 0; nRun < 2; ++nRun) {
      Mavix::CPluginDSP dsp;
      dsp.SampleRateSet(c.fRate);
      dsp.MaxBlockSizeSet(256);
      dsp.ParamStore(Mavix::TAG_BAND_FIRST + c.nBand, nRun == 0 ? 0.5f : 1.0f, true);
      dsp.ParamStore(Mavix::TAG_LOW_CUT, 1.0f, true);
      outputs[nRun] = MavixTest::RunStereo(dsp, input, 256);
    }
    EXPECT_TRUE(MavixTest::AllFinite(outputs[1])) << c.fRate << " Hz";
    EXPECT_EQ(std::memcmp(outputs[0].data(), outputs[1].data(), input.size() * sizeof(float)), 0) << c.fRate << " Hz";
    if (c.fRate < 60.0f) {
      EXPECT_EQ(std::memcmp(outputs[0].data(), input.data(), input.size() * sizeof(float)), 0) << c.fRate << " Hz";
    }
  }
}

}  // namespace
