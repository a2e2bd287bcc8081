// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn curve against the peaking design's own law (at its centre
// frequency a peaking section gains exactly its gain in dB) and against the
// response measured through the processing path itself.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/PluginDSP.h"
#include "engine/stages/PathResponse.h"

namespace {

using Mavix::BAND_COUNT;
using Mavix::CParameterStore;
using Mavix::SProcessingRate;

double _CentreHz(int a_nBand) { return std::pow(10.0, (a_nBand + 12) / 10.0); }

struct SPeak {
  int nBand;
  float fGain;
  bool bWide;
  float fRate;
  double fExpectedDb;
};

TEST(ResponseCurve, OneBandPeaksAtItsGainOnItsCentre) {
  const SPeak aCases[] = {
      {18, 1.0f, false, 44100.0f, 6.0},   {18, 1.0f, true, 44100.0f, 12.0},
      {18, 0.0f, true, 44100.0f, -12.0},  {0, 0.75f, true, 44100.0f, 6.0},
      {31, 0.0f, true, 88200.0f, -12.0},  {27, 0.25f, false, 352800.0f, -3.0},
      {5, 0.5f + 1.0f / 48.0f, true, 44100.0f, 0.5},
  };
  for (const SPeak& c : aCases) {
    CParameterStore values;
    values.Store(Mavix::TAG_SCALE, c.bWide ? 1.0f : 0.0f, true);
    values.Store(Mavix::BandTag(c.nBand), c.fGain, true);
    Mavix::CPathResponse curve;
    curve.Design(values, SProcessingRate{c.fRate, 1});
    EXPECT_NEAR(curve.GainDbAt(_CentreHz(c.nBand)), c.fExpectedDb, 1e-5) << "band " << c.nBand;
    // Far from the band, almost nothing.
    const double fFarHz = c.nBand < 16 ? 15000.0 : 30.0;
    EXPECT_LT(std::fabs(curve.GainDbAt(fFarHz)), 0.05) << "band " << c.nBand;
  }
}

TEST(ResponseCurve, FlatBandsAndOutOfRangeGainsStayOnTheScale) {
  CParameterStore values;
  values.Store(Mavix::TAG_SCALE, 1.0f, true);
  Mavix::CPathResponse curve;
  curve.Design(values, SProcessingRate{});
  for (double f = 20.0; f < 20000.0; f *= 1.5) EXPECT_EQ(curve.GainDbAt(f), 0.0);
  // Values the host may store beyond 0..1 are drawn as the ends of the range,
  // NaN as 0 dB, as the engine takes them.
  values.Store(Mavix::TAG_SCALE, 0.0f, true);
  values.Store(Mavix::BandTag(18), 7.0f, true);
  values.Store(Mavix::BandTag(5), -1.0f, true);
  Mavix::CPathResponse withUnity;
  withUnity.Design(values, SProcessingRate{});
  values.Store(Mavix::BandTag(10), std::nanf(""), true);
  curve.Design(values, SProcessingRate{});
  // Each far enough from the other to add less than a hundredth of a dB there.
  EXPECT_NEAR(curve.GainDbAt(_CentreHz(18)), 6.0, 0.01);
  EXPECT_NEAR(curve.GainDbAt(_CentreHz(5)), -6.0, 0.01);
  for (double f = 20.0; f < 20000.0; f *= 1.5) EXPECT_EQ(curve.GainDbAt(f), withUnity.GainDbAt(f));
}

// The settings of one measurement: a stored value for every third band, fixed
// values for the other bands, the input gain and the switches.
struct SPathSettings {
  float fStored;
  float fInputGain;
  bool bWide;
  bool bLowCut;
  bool bHighQuality;
  int nOversamplingIndex;
};

void _SettingsStore(const std::function<void(int, float)>& a_fnStore, const SPathSettings& a_rSettings) {
  for (int b = 0; b < BAND_COUNT; ++b)
    a_fnStore(Mavix::BandTag(b), b % 3 == 0 ? a_rSettings.fStored : b % 3 == 1 ? 0.8f : 0.3f);
  a_fnStore(Mavix::TAG_INPUT_GAIN, a_rSettings.fInputGain);
  a_fnStore(Mavix::TAG_SCALE, a_rSettings.bWide ? 1.0f : 0.0f);
  a_fnStore(Mavix::TAG_LOW_CUT, a_rSettings.bLowCut ? 1.0f : 0.0f);
  a_fnStore(Mavix::TAG_HIGH_QUALITY, a_rSettings.bHighQuality ? 1.0f : 0.0f);
  a_fnStore(Mavix::TAG_OVERSAMPLING, static_cast<float>(a_rSettings.nOversamplingIndex));
}

// Half a second of the path's impulse response at the host rate, after the
// glides towards the settings have ended.
std::vector<double> _ImpulseResponse(Mavix::CPluginDSP& a_rDsp, float a_fRate) {
  constexpr int k_nBlock = 4096;
  constexpr float k_fImpulse = 0.25f;
  a_rDsp.MaxBlockSizeSet(k_nBlock);
  std::vector<float> vLeft(k_nBlock), vRight(k_nBlock);
  float* apfBuffers[2] = {vLeft.data(), vRight.data()};
  for (int i = 0; i < 8; ++i) {
    std::fill(vLeft.begin(), vLeft.end(), 0.0f);
    std::fill(vRight.begin(), vRight.end(), 0.0f);
    a_rDsp.Process(apfBuffers, 2, k_nBlock);
  }
  std::vector<double> vResponse;
  const int nBlocks = static_cast<int>(a_fRate / 2) / k_nBlock + 1;
  for (int i = 0; i < nBlocks; ++i) {
    std::fill(vLeft.begin(), vLeft.end(), 0.0f);
    std::fill(vRight.begin(), vRight.end(), 0.0f);
    if (i == 0) vLeft[0] = vRight[0] = k_fImpulse;
    a_rDsp.Process(apfBuffers, 2, k_nBlock);
    for (int k = 0; k < k_nBlock; ++k) {
      EXPECT_EQ(vLeft[k], vRight[k]);
      vResponse.push_back(vLeft[k] / k_fImpulse);
    }
  }
  return vResponse;
}

double _MeasuredGainDb(const std::vector<double>& a_rvResponse, double a_fHz, double a_fRate) {
  // The phase turns by a fixed step per sample; written out in real numbers,
  // as complex products are slow where they must mind infinities.
  const double w = -2.0 * std::numbers::pi * a_fHz / a_fRate;
  const double fStepRe = std::cos(w), fStepIm = std::sin(w);
  double fPhaseRe = 1.0, fPhaseIm = 0.0, fSumRe = 0.0, fSumIm = 0.0;
  for (double h : a_rvResponse) {
    fSumRe += h * fPhaseRe;
    fSumIm += h * fPhaseIm;
    const double fRe = fPhaseRe * fStepRe - fPhaseIm * fStepIm;
    fPhaseIm = fPhaseRe * fStepIm + fPhaseIm * fStepRe;
    fPhaseRe = fRe;
  }
  return 10.0 * std::log10(fSumRe * fSumRe + fSumIm * fSumIm);
}

// One host rate per case, each at every factor.
class PathResponseAtRate : public testing::TestWithParam<float> {};

TEST_P(PathResponseAtRate, IsTheResponseMeasuredThroughTheProcessingPath) {
  constexpr float k_fNaN = std::numeric_limits<float>::quiet_NaN();
  // Band values, and input gains that the same rule takes (none of them mutes).
  const float afStored[] = {k_fNaN, -1.0f, 2.0f, 0.0f, 0.5f, 1.0f};
  const float afInputGains[] = {2.0f, k_fNaN, 0.3f, 1.0f, 0.5f, 0.8f};
  const float fRate = GetParam();
  for (int v = 0; v < 6; ++v) {
    for (int nIndex = 0; nIndex < Mavix::ParamModel::OVERSAMPLING_INDEX_COUNT; ++nIndex) {
      const SPathSettings settings{afStored[v], afInputGains[v], v % 2 == 1, (v + nIndex) % 3 == 0,
                                   (v + nIndex) % 2 == 0, nIndex};
      Mavix::CPluginDSP dsp;
      dsp.SampleRateSet(fRate);
      _SettingsStore([&](int a_nTag, float a_fValue) { dsp.ParamStore(a_nTag, a_fValue, false); }, settings);
      CParameterStore values;
      _SettingsStore([&](int a_nTag, float a_fValue) { values.Store(a_nTag, a_fValue, false); }, settings);

      Mavix::CPathResponse curve;
      curve.Design(values, SProcessingRate{dsp.ProcessingHostRate(), dsp.ProcessingFactor()});
      const std::vector<double> vResponse = _ImpulseResponse(dsp, fRate);
      const double fTop = 0.45 * fRate;
      for (double f = 30.0;; f = std::min(f * 1.25, fTop)) {
        EXPECT_NEAR(curve.GainDbAt(f), _MeasuredGainDb(vResponse, f, fRate), 0.05)
            << "stored " << afStored[v] << ", index " << nIndex << ", at " << f << " Hz";
        if (f == fTop) break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HostRates, PathResponseAtRate, testing::Values(44100.0f, 48000.0f, 96000.0f, 192000.0f));
}  // namespace
