// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bypass cross-fade and the input gain glide as a host hears them, the
// same for either edition. A constant input of 1 makes both readable in the
// output: with the input gain at 0 the equalised signal is silent and the
// output is the dry share of the cross-fade (the wet share is 1 minus it);
// with bypass off and every band flat the output is the input gain factor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace MavixTest {

// Block sizes that hosts use, from the smallest common one to the largest.
inline constexpr int k_anGlideBlocks[] = {64, 128, 256, 512, 1024, 2048, 4096, 8192};
// At most this change from one sample to the next, as a share of the mix, or
// of the input gain where the gain stands.
inline constexpr double k_fGlideLargestStep = 0.002;

// How a test drives one edition: process both channels in place in blocks
// of the given size, switch bypass, set the input gain factor (0 to 2).
struct SGlideDriver {
  std::function<void(std::vector<float>& a_rLeft, std::vector<float>& a_rRight, int a_nBlock)> fnRun;
  std::function<void(bool a_bBypass)> fnBypassSet;
  std::function<void(float a_fGainFactor)> fnInputGainSet;
};

// The largest change between neighbouring samples of a_rvf, the value before
// it included; relative to the value the change starts from when asked.
inline double LargestStep(float a_fBefore, const std::vector<float>& a_rvf, bool a_bRelative) {
  double fLargest = 0.0;
  double fPrevious = a_fBefore;
  for (float f : a_rvf) {
    const double fStep = std::fabs(f - fPrevious);
    fLargest = std::max(fLargest, a_bRelative ? fStep / std::fabs(fPrevious) : fStep);
    fPrevious = f;
  }
  return fLargest;
}

// Runs half a second (whole blocks) of a constant 1 and returns channel 0's
// output; channel 1 must give the same.
inline std::vector<float> GlideTrace(const SGlideDriver& a_rDriver, int a_nBlock, double a_fRate) {
  const size_t nBlocks = static_cast<size_t>(std::ceil(0.5 * a_fRate / a_nBlock));
  std::vector<float> vfLeft(nBlocks * static_cast<size_t>(a_nBlock), 1.0f), vfRight = vfLeft;
  a_rDriver.fnRun(vfLeft, vfRight, a_nBlock);
  EXPECT_EQ(vfLeft, vfRight);
  return vfLeft;
}

// Bypass on and off with the equalised signal silent, then a glide of the
// input gain from 1 to 0.5: each moves sample by sample and ends on its value.
inline void GlidesExpectSmooth(const SGlideDriver& a_rDriver, int a_nBlock, double a_fRate) {
  a_rDriver.fnInputGainSet(0.0f);
  ASSERT_EQ(GlideTrace(a_rDriver, a_nBlock, a_fRate).back(), 0.0f) << "the input gain has not reached 0";

  a_rDriver.fnBypassSet(true);
  const std::vector<float> vfOn = GlideTrace(a_rDriver, a_nBlock, a_fRate);
  EXPECT_EQ(vfOn.back(), 1.0f) << "the fade to bypass has not ended";
  EXPECT_LE(LargestStep(0.0f, vfOn, false), k_fGlideLargestStep) << "bypass on";

  a_rDriver.fnBypassSet(false);
  const std::vector<float> vfOff = GlideTrace(a_rDriver, a_nBlock, a_fRate);
  EXPECT_EQ(vfOff.back(), 0.0f) << "the fade back has not ended";
  EXPECT_LE(LargestStep(1.0f, vfOff, false), k_fGlideLargestStep) << "bypass off";

  a_rDriver.fnInputGainSet(1.0f);
  ASSERT_EQ(GlideTrace(a_rDriver, a_nBlock, a_fRate).back(), 1.0f) << "the input gain has not reached 1";
  a_rDriver.fnInputGainSet(0.5f);
  const std::vector<float> vfGain = GlideTrace(a_rDriver, a_nBlock, a_fRate);
  EXPECT_EQ(vfGain.back(), 0.5f) << "the input gain has not reached 0.5";
  EXPECT_LE(LargestStep(1.0f, vfGain, true), k_fGlideLargestStep) << "input gain from 1 to 0.5";
}

}  // namespace MavixTest
