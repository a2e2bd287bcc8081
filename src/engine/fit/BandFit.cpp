// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fit/BandFit.h"

#include <algorithm>
#include <cmath>

#include "engine/params/ParameterStore.h"
#include "engine/stages/PathResponse.h"

namespace Mavix::Fit {

namespace {

// Eight points between neighbouring bands for the fit; the errors are
// reported on a grid four times as fine.
constexpr double k_fFitPointsPerOctave = 24.0;
constexpr double k_fReportPointsPerOctave = 96.0;
constexpr int k_nIterationsMax = 40;
// The step of the Jacobian's differences, in normalised gain (0.0024 dB at +/-12).
constexpr double k_fDifferenceStep = 1e-4;
// Bounds are met when this close.
constexpr double k_fBoundSlack = 1e-6;
// The textual patch keeps three decimals.
constexpr double k_fDecimals = 1000.0;

using Vector = std::array<double, BAND_COUNT>;

std::vector<double> _LogGrid(double a_fLowHz, double a_fHighHz, double a_fPerOctave) {
  const int nCount = std::max(2, static_cast<int>(std::ceil(std::log2(a_fHighHz / a_fLowHz) * a_fPerOctave)) + 1);
  std::vector<double> vfHz(static_cast<size_t>(nCount));
  for (int i = 0; i < nCount; ++i) vfHz[static_cast<size_t>(i)] = a_fLowHz * std::pow(a_fHighHz / a_fLowHz, i / (nCount - 1.0));
  return vfHz;
}

int _OversamplingIndex(int a_nFactor) {
  int nIndex = 0;
  while (nIndex + 1 < ParamModel::OVERSAMPLING_INDEX_COUNT && ParamModel::OversamplingFactor(nIndex) < a_nFactor) ++nIndex;
  return nIndex;
}

void _SetupStore(const SFitSetup& a_rSetup, bool a_bWide, CParameterStore& a_rStore) {
  a_rStore.Store(TAG_SCALE, a_bWide ? 1.0f : 0.0f, false);
  a_rStore.Store(TAG_LOW_CUT, a_rSetup.bLowCut ? 1.0f : 0.0f, false);
  a_rStore.Store(TAG_HIGH_QUALITY, a_rSetup.bHighQuality ? 1.0f : 0.0f, false);
  a_rStore.Store(TAG_OVERSAMPLING, static_cast<float>(_OversamplingIndex(a_rSetup.nFactor)), false);
}

SProcessingRate _Rate(const SFitSetup& a_rSetup) {
  return {static_cast<float>(a_rSetup.fRate), ParamModel::OversamplingFactor(_OversamplingIndex(a_rSetup.nFactor))};
}

// The nominal centre of a band on the third-octave grid.
double _BandCentreHz(int a_nBand) { return std::pow(10.0, (a_nBand + 12) * 0.1); }

class CProblem {
 public:
  CProblem(const CTargetCurve& a_rTarget, const SFitSetup& a_rSetup, bool a_bWide)
      : _rSetup(a_rSetup), _vfHz(_LogGrid(FIT_LOW_HZ, FitHighHz(a_rSetup.fRate), k_fFitPointsPerOctave)) {
    // Far beyond any band's reach a target only tells the fit to go to the end.
    constexpr double k_fTargetLimitDb = 100.0;
    for (double fHz : _vfHz) _vfTarget.push_back(std::clamp(a_rTarget.DbAt(fHz), -k_fTargetLimitDb, k_fTargetLimitDb));
    _SetupStore(a_rSetup, a_bWide, _store);
    _SetupStore(SFitSetup{}, a_bWide, _bandStore);
    _bandRate = {static_cast<float>(_Rate(a_rSetup).fHostRate * _Rate(a_rSetup).nFactor), 1};
  }

  // The residuals (response minus target) of a setting and their sum of squares.
  double Residuals(const Vector& a_rx, std::vector<double>& a_rvfResidual) {
    for (int b = 0; b < BAND_COUNT; ++b) _store.Store(BandTag(b), static_cast<float>(a_rx[b]), true);
    _path.Design(_store, _Rate(_rSetup));
    a_rvfResidual.resize(_vfHz.size());
    double fCost = 0.0;
    for (size_t i = 0; i < _vfHz.size(); ++i) {
      a_rvfResidual[i] = _path.GainDbAt(_vfHz[i]) - _vfTarget[i];
      fCost += a_rvfResidual[i] * a_rvfResidual[i];
    }
    return fCost;
  }

  // Column b of the Jacobian from band b alone at the rate the bands run at:
  // away from the images, the path's dB are the sum of the sections' dB.
  void Jacobian(const Vector& a_rx, std::vector<Vector>& a_rvJ) {
    a_rvJ.resize(_vfHz.size());
    for (int b = 0; b < BAND_COUNT; ++b) {
      const double fStep = a_rx[b] + k_fDifferenceStep <= 1.0 ? k_fDifferenceStep : -k_fDifferenceStep;
      _BandDb(b, a_rx[b], _vfBase);
      _BandDb(b, a_rx[b] + fStep, _vfStepped);
      for (size_t i = 0; i < _vfHz.size(); ++i) a_rvJ[i][b] = (_vfStepped[i] - _vfBase[i]) / fStep;
      _bandStore.Store(BandTag(b), ParamModel::UNITY, true);
    }
  }

 private:
  void _BandDb(int a_nBand, double a_fValue, std::vector<double>& a_rvfDb) {
    _bandStore.Store(BandTag(a_nBand), static_cast<float>(a_fValue), true);
    _bandPath.Design(_bandStore, _bandRate);
    a_rvfDb.resize(_vfHz.size());
    for (size_t i = 0; i < _vfHz.size(); ++i) a_rvfDb[i] = _bandPath.GainDbAt(_vfHz[i]);
  }

  const SFitSetup& _rSetup;
  std::vector<double> _vfHz, _vfTarget;
  CParameterStore _store, _bandStore;
  CPathResponse _path, _bandPath;
  SProcessingRate _bandRate;
  std::vector<double> _vfBase, _vfStepped;
};

// Solves a_A x = a_rb in place for the symmetric positive definite a_A of
// the first a_nSize rows and columns (Cholesky); false when it is not.
bool _Solve(std::array<Vector, BAND_COUNT> a_A, Vector& a_rb, int a_nSize) {
  for (int j = 0; j < a_nSize; ++j) {
    double fDiagonal = a_A[j][j];
    for (int k = 0; k < j; ++k) fDiagonal -= a_A[j][k] * a_A[j][k];
    if (!(fDiagonal > 0.0)) return false;
    a_A[j][j] = std::sqrt(fDiagonal);
    for (int i = j + 1; i < a_nSize; ++i) {
      double fSum = a_A[i][j];
      for (int k = 0; k < j; ++k) fSum -= a_A[i][k] * a_A[j][k];
      a_A[i][j] = fSum / a_A[j][j];
    }
  }
  for (int i = 0; i < a_nSize; ++i) {
    for (int k = 0; k < i; ++k) a_rb[i] -= a_A[i][k] * a_rb[k];
    a_rb[i] /= a_A[i][i];
  }
  for (int i = a_nSize - 1; i >= 0; --i) {
    for (int k = i + 1; k < a_nSize; ++k) a_rb[i] -= a_A[k][i] * a_rb[k];
    a_rb[i] /= a_A[i][i];
  }
  return true;
}

struct SSolution {
  Vector x{};
  double fCost = 0.0;
  int nIterations = 0;
};

// Levenberg-Marquardt with the bounds 0..1: a band at a bound that the
// gradient pushes outwards stays out of the step, every step is clamped.
SSolution _Minimise(CProblem& a_rProblem, const Vector& a_rStart) {
  SSolution solution;
  solution.x = a_rStart;
  std::vector<double> vfResidual, vfTrial;
  std::vector<Vector> vJ;
  solution.fCost = a_rProblem.Residuals(solution.x, vfResidual);
  double fLambda = 1e-3;
  for (; solution.nIterations < k_nIterationsMax; ++solution.nIterations) {
    a_rProblem.Jacobian(solution.x, vJ);
    std::array<Vector, BAND_COUNT> A{};
    Vector g{};
    for (size_t i = 0; i < vJ.size(); ++i)
      for (int a = 0; a < BAND_COUNT; ++a) {
        g[a] += vJ[i][a] * vfResidual[i];
        for (int b = 0; b <= a; ++b) A[a][b] += vJ[i][a] * vJ[i][b];
      }
    std::array<int, BAND_COUNT> anFree{};
    int nFree = 0;
    for (int b = 0; b < BAND_COUNT; ++b) {
      const bool bHeldLow = solution.x[b] <= k_fBoundSlack && g[b] > 0.0;
      const bool bHeldHigh = solution.x[b] >= 1.0 - k_fBoundSlack && g[b] < 0.0;
      if (!bHeldLow && !bHeldHigh) anFree[nFree++] = b;
    }
    if (nFree == 0) break;
    bool bAccepted = false;
    Vector xTrial{};
    double fTrialCost = 0.0;
    for (int nTry = 0; nTry < 12 && !bAccepted; ++nTry) {
      std::array<Vector, BAND_COUNT> M{};
      Vector step{};
      for (int i = 0; i < nFree; ++i) {
        for (int j = 0; j <= i; ++j) M[i][j] = M[j][i] = A[anFree[i]][anFree[j]];
        // A band the grid cannot see (a centre beyond the rate) has a zero
        // column; the small constant keeps the system solvable.
        M[i][i] = M[i][i] * (1.0 + fLambda) + 1e-9;
        step[i] = -g[anFree[i]];
      }
      if (!_Solve(M, step, nFree) || !std::all_of(step.begin(), step.begin() + nFree, [](double a_f) { return std::isfinite(a_f); })) {
        fLambda *= 10.0;
        continue;
      }
      xTrial = solution.x;
      for (int i = 0; i < nFree; ++i) xTrial[anFree[i]] = std::clamp(solution.x[anFree[i]] + step[i], 0.0, 1.0);
      fTrialCost = a_rProblem.Residuals(xTrial, vfTrial);
      if (fTrialCost < solution.fCost) bAccepted = true;
      else fLambda *= 10.0;
    }
    if (!bAccepted) break;
    const double fGain = solution.fCost - fTrialCost;
    solution.x = xTrial;
    solution.fCost = fTrialCost;
    vfResidual.swap(vfTrial);
    fLambda = std::max(fLambda * 0.2, 1e-9);
    if (fGain < 1e-7 * solution.fCost + 1e-12) break;
  }
  return solution;
}

Vector _FaderByFader(const CTargetCurve& a_rTarget, bool a_bWide) {
  Vector x{};
  const double fRange = ParamModel::BandRangeDb(a_bWide);
  for (int b = 0; b < BAND_COUNT; ++b)
    x[b] = std::clamp(0.5 + std::clamp(a_rTarget.DbAt(_BandCentreHz(b)), -fRange, fRange) / (2.0 * fRange), 0.0, 1.0);
  return x;
}

std::array<float, BAND_COUNT> _Rounded(const Vector& a_rx) {
  std::array<float, BAND_COUNT> afRounded{};
  for (int b = 0; b < BAND_COUNT; ++b) afRounded[b] = static_cast<float>(std::round(a_rx[b] * k_fDecimals) / k_fDecimals);
  return afRounded;
}

SFitError _Error(const std::vector<double>& a_rvfHz, const std::vector<double>& a_rvfDb, const CTargetCurve& a_rTarget) {
  SFitError error;
  double fSum = 0.0;
  for (size_t i = 0; i < a_rvfHz.size(); ++i) {
    const double fError = std::fabs(a_rvfDb[i] - a_rTarget.DbAt(a_rvfHz[i]));
    fSum += fError * fError;
    if (fError > error.fMaxDb) {
      error.fMaxDb = fError;
      error.fMaxHz = a_rvfHz[i];
    }
  }
  error.fRmsDb = std::sqrt(fSum / static_cast<double>(a_rvfHz.size()));
  return error;
}

std::vector<SReachRegion> _OutOfReach(const std::vector<double>& a_rvfHz, const std::vector<double>& a_rvfDb,
                                      const CTargetCurve& a_rTarget, bool a_bWide) {
  // The ripple the bands leave beside a feature they cannot follow belongs
  // to its region: stretches closer than a band's spacing are one.
  constexpr double k_fJoinOctaves = 1.0 / 3.0;
  std::vector<SReachRegion> vRegions;
  for (size_t i = 0; i < a_rvfHz.size(); ++i) {
    const double fTarget = a_rTarget.DbAt(a_rvfHz[i]);
    const double fError = a_rvfDb[i] - fTarget;
    if (std::fabs(fError) <= FIT_REACH_DB) continue;
    if (vRegions.empty() || std::log2(a_rvfHz[i] / vRegions.back().fHighHz) > k_fJoinOctaves)
      vRegions.push_back({a_rvfHz[i], a_rvfHz[i], a_rvfHz[i], fError, false});
    SReachRegion& rRegion = vRegions.back();
    rRegion.fHighHz = a_rvfHz[i];
    if (std::fabs(fError) > std::fabs(rRegion.fWorstDb)) {
      rRegion.fWorstDb = fError;
      rRegion.fWorstHz = a_rvfHz[i];
    }
    if (std::fabs(fTarget) > ParamModel::BandRangeDb(a_bWide)) rRegion.bBeyondRange = true;
  }
  return vRegions;
}

}  // namespace

double FitHighHz(double a_fRate) { return std::min(20000.0, 0.45 * a_fRate); }

std::vector<double> ResponseDb(const CParameterStore& a_rStore, const SFitSetup& a_rSetup,
                               const std::vector<double>& a_rvfHz) {
  CPathResponse path;
  path.Design(a_rStore, _Rate(a_rSetup));
  std::vector<double> vfDb;
  for (double fHz : a_rvfHz) vfDb.push_back(path.GainDbAt(fHz));
  return vfDb;
}

void FitStore(const SFitSetup& a_rSetup, const SFitResult& a_rResult, CParameterStore& a_rStore) {
  _SetupStore(a_rSetup, a_rResult.bWide, a_rStore);
  for (int b = 0; b < BAND_COUNT; ++b) a_rStore.Store(BandTag(b), a_rResult.afBand[b], true);
  a_rStore.Store(TAG_INPUT_GAIN, a_rResult.fInputGain, true);
}

SFitResult BandsFit(const CTargetCurve& a_rTarget, const SFitSetup& a_rSetup) {
  SFitResult result;
  SSolution solution;
  bool bWide = a_rSetup.eScale == eScaleChoice::Wide;
  {
    CProblem problem(a_rTarget, a_rSetup, bWide);
    solution = _Minimise(problem, _FaderByFader(a_rTarget, bWide));
  }
  // The narrow range serves when the fit stays inside it; a band held at
  // its end asks for the wide one.
  const bool bPinned = std::any_of(solution.x.begin(), solution.x.end(), [](double a_fValue) {
    return a_fValue <= k_fBoundSlack || a_fValue >= 1.0 - k_fBoundSlack;
  });
  if (a_rSetup.eScale == eScaleChoice::Auto && bPinned) {
    CProblem problem(a_rTarget, a_rSetup, true);
    SSolution wide = _Minimise(problem, _FaderByFader(a_rTarget, true));
    wide.nIterations += solution.nIterations;
    if (wide.fCost < solution.fCost) {
      solution = wide;
      bWide = true;
    } else {
      solution.nIterations = wide.nIterations;
    }
  }
  result.bWide = bWide;
  result.nIterations = solution.nIterations;
  result.afBand = _Rounded(solution.x);
  result.afFaderByFader = _Rounded(_FaderByFader(a_rTarget, bWide));

  const std::vector<double> vfReport = _LogGrid(FIT_LOW_HZ, FitHighHz(a_rSetup.fRate), k_fReportPointsPerOctave);
  CParameterStore store;
  SFitResult faders = result;
  faders.afBand = result.afFaderByFader;
  FitStore(a_rSetup, faders, store);
  result.faderByFader = _Error(vfReport, ResponseDb(store, a_rSetup, vfReport), a_rTarget);
  FitStore(a_rSetup, result, store);
  const std::vector<double> vfFitted = ResponseDb(store, a_rSetup, vfReport);
  result.error = _Error(vfReport, vfFitted, a_rTarget);
  result.vOutOfReach = _OutOfReach(vfReport, vfFitted, a_rTarget, bWide);

  // The input gain that keeps the response at or below 0 dB up to the
  // Nyquist frequency, rounded down so that the rounding cannot raise it.
  if (a_rSetup.bPreamp) {
    const std::vector<double> vfAll = _LogGrid(10.0, 0.499 * a_rSetup.fRate, k_fReportPointsPerOctave);
    const std::vector<double> vfDb = ResponseDb(store, a_rSetup, vfAll);
    const double fPeakDb = *std::max_element(vfDb.begin(), vfDb.end());
    if (fPeakDb > 0.0)
      result.fInputGain = static_cast<float>(
          std::max(1.0, std::floor(ParamModel::UNITY * std::pow(10.0, -fPeakDb / 20.0) * k_fDecimals)) / k_fDecimals);
  }
  result.fPreampDb = 20.0 * std::log10(ParamModel::InputGainFactor(result.fInputGain));
  return result;
}

}  // namespace Mavix::Fit
