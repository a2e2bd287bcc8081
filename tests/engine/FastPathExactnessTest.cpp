// SPDX-License-Identifier: GPL-3.0-or-later
// The vector paths must compute exactly what the per-filter reference path
// computes: same output bits, same filter states, in every configuration and
// across every kind of change.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <vector>

#include "PathLockstep.h"

namespace {

using MavixTest::CPathLockstep;
using namespace Mavix;

constexpr int k_nMaxBlock = 512;
// Up to above the announced maximum and above the engine's buffers.
constexpr int k_anBlocks[] = {1, 2, 3, 5, 8, 13, 64, 100, 255, 512, 513, 1023, 1024, 1500, 7};

std::vector<float> _Noise(size_t a_nFrames, unsigned a_nSeed, float a_fAmplitude = 0.7f) {
  std::mt19937 rng(a_nSeed);
  std::uniform_real_distribution<float> dist(-a_fAmplitude, a_fAmplitude);
  std::vector<float> vf(a_nFrames);
  for (float& f : vf) f = dist(rng);
  return vf;
}

// Feeds a_nFrames of the two signals in blocks of the cycling sizes; the first
// difference fails the test.
void _Run(CPathLockstep& a_rLockstep, const std::vector<float>& a_vfLeft, const std::vector<float>& a_vfRight,
          const char* a_szWhat, size_t* a_pnBlock = nullptr) {
  size_t nBlock = a_pnBlock ? *a_pnBlock : 0;
  for (size_t i = 0; i < a_vfLeft.size();) {
    const int n = static_cast<int>(std::min<size_t>(k_anBlocks[nBlock++ % std::size(k_anBlocks)], a_vfLeft.size() - i));
    const std::string szDiff = a_rLockstep.Block(&a_vfLeft[i], &a_vfRight[i], n);
    ASSERT_EQ(szDiff, "") << a_szWhat << ", block of " << n << " frames at frame " << i;
    i += size_t(n);
  }
  if (a_pnBlock) *a_pnBlock = nBlock;
}

void _BandsSet(CPathLockstep& a_rLockstep, unsigned a_nSeed) {
  // Boosts, cuts, values between the table's steps, and bands at 0 dB that
  // drop out of the chain.
  const float afGains[] = {1.0f, 0.0f, 0.5f, 0.73f, 0.21f, 0.5f, 0.9f};
  for (int b = 0; b < BAND_COUNT; ++b) a_rLockstep.Store(TAG_BAND_FIRST + b, afGains[(b + a_nSeed) % 7]);
}

TEST(FastPathExactness, EveryConfigurationMatchesTheReference) {
  for (int nFactor = 0; nFactor < 4; ++nFactor) {
    for (int nFlags = 0; nFlags < 8; ++nFlags) {
      const bool bHq = nFlags & 1, bLowCut = nFlags & 2, bWide = nFlags & 4;
      CPathLockstep lockstep(44100.0f, k_nMaxBlock);
      if (lockstep.PathCount() < 2) GTEST_SKIP() << "no vector path on this processor";
      lockstep.Store(TAG_OVERSAMPLING, float(nFactor), false);
      lockstep.Store(TAG_HIGH_QUALITY, bHq ? 1.0f : 0.0f);
      lockstep.Store(TAG_LOW_CUT, bLowCut ? 1.0f : 0.0f);
      lockstep.Store(TAG_SCALE, bWide ? 1.0f : 0.0f);
      lockstep.Store(TAG_INPUT_GAIN, 0.6f);
      _BandsSet(lockstep, unsigned(nFlags));
      const std::string szWhat = "factor index " + std::to_string(nFactor) + (bHq ? ", HQ" : "") +
                                 (bLowCut ? ", low cut" : "") + (bWide ? ", wide" : "");
      _Run(lockstep, _Noise(6000, 1), _Noise(6000, 2), szWhat.c_str());
    }
  }
}

// Every kind of change in one long run: glides, bypass fades, High Quality,
// factor, Scale, low cut and sample-rate changes, a one-channel block.
TEST(FastPathExactness, ChangesMidStreamMatchTheReference) {
  CPathLockstep lockstep(44100.0f, k_nMaxBlock);
  if (lockstep.PathCount() < 2) GTEST_SKIP() << "no vector path on this processor";
  struct SStep {
    const char* szWhat;
    int nTag;
    float fValue;
    bool bNormalised;
  };
  const SStep aSteps[] = {
      {"bands", -1, 0.0f, true},
      {"2x", TAG_OVERSAMPLING, 1.0f, false},
      {"band glide", TAG_BAND_FIRST + 5, 0.1f, true},
      {"HQ on", TAG_HIGH_QUALITY, 1.0f, true},
      {"low cut in", TAG_LOW_CUT, 1.0f, true},
      {"bypass on", TAG_BYPASS, 1.0f, true},
      {"bypass off", TAG_BYPASS, 0.0f, true},
      {"8x", TAG_OVERSAMPLING, 3.0f, false},
      {"rate", -2, 96000.0f, true},
      {"wide", TAG_SCALE, 1.0f, true},
      {"HQ off", TAG_HIGH_QUALITY, 0.0f, true},
      {"one channel", -3, 0.0f, true},
      {"input gain", TAG_INPUT_GAIN, 0.9f, true},
      {"4x", TAG_OVERSAMPLING, 2.0f, false},
      {"HQ on again", TAG_HIGH_QUALITY, 1.0f, true},
      {"band to 0 dB", TAG_BAND_FIRST + 3, 0.5f, true},
      {"1x", TAG_OVERSAMPLING, 0.0f, false},
      {"low cut out", TAG_LOW_CUT, 0.0f, true},
      {"all bands to 0 dB", -4, 0.0f, true},
  };
  size_t nBlock = 0;
  unsigned nSeed = 10;
  for (const SStep& s : aSteps) {
    if (s.nTag >= 0) {
      lockstep.Store(s.nTag, s.fValue, s.bNormalised);
    } else if (s.nTag == -1) {
      _BandsSet(lockstep, 3);
    } else if (s.nTag == -2) {
      lockstep.SampleRateSet(s.fValue);
    } else if (s.nTag == -3) {
      // Only channel 0: its alternating terms move on while channel 1's stay.
      const std::vector<float> vf = _Noise(301, nSeed++);
      ASSERT_EQ(lockstep.Block(vf.data(), vf.data(), 301, 1), "") << s.szWhat;
    } else {
      for (int b = 0; b < BAND_COUNT; ++b) lockstep.Store(TAG_BAND_FIRST + b, 0.5f);
    }
    _Run(lockstep, _Noise(5000, nSeed), _Noise(5000, nSeed + 100), s.szWhat, &nBlock);
    ++nSeed;
  }
}

// A burst and then silence: the band states decay through the subnormal
// range, where the bands flush them; subnormal and tiny input samples too.
TEST(FastPathExactness, DecayIntoSubnormalsMatchesTheReference) {
  for (int nFactor = 0; nFactor < 2; ++nFactor) {
    CPathLockstep lockstep(44100.0f, k_nMaxBlock);
    if (lockstep.PathCount() < 2) GTEST_SKIP() << "no vector path on this processor";
    lockstep.Store(TAG_OVERSAMPLING, float(nFactor), false);
    // High bands decay fastest.
    for (int b = 16; b < BAND_COUNT; ++b) lockstep.Store(TAG_BAND_FIRST + b, b % 2 ? 1.0f : 0.0f);
    std::vector<float> left = _Noise(3000, 5), right = _Noise(3000, 6);
    left.resize(90000, 0.0f);
    right.resize(90000, 0.0f);
    for (size_t i = 50000; i < 50100; ++i) {
      left[i] = (i % 2 ? 1e-40f : -3e-39f);
      right[i] = (i % 3 ? FLT_MIN : -1e-45f);
    }
    _Run(lockstep, left, right, nFactor ? "2x" : "1x");
  }
}

}  // namespace
