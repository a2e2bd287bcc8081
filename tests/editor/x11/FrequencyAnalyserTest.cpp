// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser's levels when the frames are not what audio should be: they
// come from the audio path or, in the LV2 edition, from the host.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "editor/x11/FrequencyAnalyser.h"

namespace {

using Mavix::CFrequencyAnalyser;
using Mavix::SAnalyserFrame;

constexpr double k_fRate = 48000.0;

std::vector<SAnalyserFrame> _Sine(size_t a_nFrames, double a_fHz) {
  std::vector<SAnalyserFrame> vFrames(a_nFrames);
  for (size_t i = 0; i < a_nFrames; ++i) {
    const float f = static_cast<float>(std::sin(2.0 * std::numbers::pi * a_fHz * static_cast<double>(i) / k_fRate));
    vFrames[i] = {f, f};
  }
  return vFrames;
}

struct SBadFrame {
  char const* szName;
  float fValue;
};

class AnalyserOddFrames : public ::testing::TestWithParam<SBadFrame> {};

// One odd sample among a second of silence must neither stick at the top of
// the plot nor keep the display from showing the music that follows.
TEST_P(AnalyserOddFrames, FallOutOfSightAndLeaveTheSignalVisible) {
  CFrequencyAnalyser analyser;
  analyser.RateSet(k_fRate);
  std::vector<SAnalyserFrame> vFrames(static_cast<size_t>(k_fRate));
  vFrames[100] = {GetParam().fValue, GetParam().fValue};
  analyser.FramesTake(vFrames.data(), vFrames.size());
  for (auto eSignal : {CFrequencyAnalyser::INPUT, CFrequencyAnalyser::OUTPUT})
    EXPECT_LE(analyser.LevelDb(eSignal, 20.0, 20000.0), CFrequencyAnalyser::CEILING_DB);

  // Five seconds of a 1 kHz sine: by then the odd frame has long left the
  // analysis window and its level has fallen below the sine's.
  const std::vector<SAnalyserFrame> vSine = _Sine(static_cast<size_t>(5 * k_fRate), 1000.0);
  analyser.FramesTake(vSine.data(), vSine.size());
  const double fAtSine = analyser.LevelDb(CFrequencyAnalyser::OUTPUT, 990.0, 1010.0);
  EXPECT_NEAR(fAtSine, 0.0, 1.0);
  EXPECT_LT(analyser.LevelDb(CFrequencyAnalyser::OUTPUT, 5000.0, 6000.0), fAtSine - 40.0);
}

INSTANTIATE_TEST_SUITE_P(Frames, AnalyserOddFrames,
                         ::testing::Values(SBadFrame{"infinity", std::numeric_limits<float>::infinity()},
                                           SBadFrame{"nan", std::numeric_limits<float>::quiet_NaN()},
                                           SBadFrame{"huge", 1e30f}),
                         [](const ::testing::TestParamInfo<SBadFrame>& a_rInfo) { return a_rInfo.param.szName; });

}  // namespace
