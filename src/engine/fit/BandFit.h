// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

#include "engine/params/ParameterModel.h"
#include "engine/fit/TargetCurve.h"

namespace Mavix {
class CParameterStore;
}

namespace Mavix::Fit {

enum class eScaleChoice { Auto, Narrow, Wide };

// What the fit may not change: the rate and the switches the user fixed.
struct SFitSetup {
  double fRate = 48000.0;
  int nFactor = 1;  // 1, 2, 4 or 8
  bool bLowCut = false;
  bool bHighQuality = false;
  eScaleChoice eScale = eScaleChoice::Auto;
  bool bPreamp = true;  // false: the input gain stays at unity
};

// A stretch where the fitted response stays more than FIT_REACH_DB off.
struct SReachRegion {
  double fLowHz, fHighHz;
  double fWorstHz, fWorstDb;  // where the error is largest, signed (fitted minus target)
  bool bBeyondRange;          // the target leaves the bands' range there; else it is too narrow
};

inline constexpr double FIT_REACH_DB = 0.5;

// Errors of a setting against the target, over FitLowHz..FitHighHz.
struct SFitError {
  double fRmsDb = 0.0;
  double fMaxDb = 0.0;  // absolute
  double fMaxHz = 0.0;
};

struct SFitResult {
  std::array<float, BAND_COUNT> afBand{};  // normalised, three decimals
  bool bWide = false;
  float fInputGain = ParamModel::UNITY;  // normalised, three decimals
  double fPreampDb = 0.0;
  SFitError error;          // of the bands alone (before the preamp)
  std::array<float, BAND_COUNT> afFaderByFader{};  // the start, each fader at the target at its centre
  SFitError faderByFader;
  std::vector<SReachRegion> vOutOfReach;
  int nIterations = 0;
};

// The span the fit and its errors cover: 20 Hz up to 20 kHz or 0.45 of the rate.
inline constexpr double FIT_LOW_HZ = 20.0;
double FitHighHz(double a_fRate);

// Bounded Levenberg-Marquardt over the 32 band gains on the whole path's
// response, from the fader-by-fader setting.
SFitResult BandsFit(const CTargetCurve& a_rTarget, const SFitSetup& a_rSetup);

// Stores the setup's switches and the result into a_rStore (every band,
// the input gain, Scale, Low Cut, High Quality, oversampling).
void FitStore(const SFitSetup& a_rSetup, const SFitResult& a_rResult, CParameterStore& a_rStore);

// The response of a_rStore at a_rSetup's rate and factor, in dB, at a_rvfHz.
std::vector<double> ResponseDb(const CParameterStore& a_rStore, const SFitSetup& a_rSetup,
                               const std::vector<double>& a_rvfHz);

}  // namespace Mavix::Fit
