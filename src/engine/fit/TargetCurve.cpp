// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fit/TargetCurve.h"

#include <algorithm>
#include <cmath>

namespace Mavix::Fit {

// Holds a response curve as frequency and dB points and derives new curves from it; none of the
// operations changes the curve it is called on. DbAt is the base: Minus and Smoothed sample
// through it, so both inherit its interpolation and its flat ends. Its search relies on the points
// already rising, which the constructor takes as given.
CTargetCurve::CTargetCurve(std::vector<SCurvePoint> a_vPoints) : _vPoints(std::move(a_vPoints)) {}

double CTargetCurve::DbAt(double a_fHz) const {
  if (_vPoints.empty()) return 0.0;
  if (a_fHz <= _vPoints.front().fHz) return _vPoints.front().fDb;
  if (a_fHz >= _vPoints.back().fHz) return _vPoints.back().fDb;
  // The first point strictly above a_fHz. The two returns before rule out begin() and end(), so
  // both neighbours exist. Between 100 Hz at 0 dB and 400 Hz at 6 dB, 200 Hz gives t = 0.5 and 3
  // dB.
  const auto it = std::upper_bound(_vPoints.begin(), _vPoints.end(), a_fHz,
                                   [](double a_f, const SCurvePoint& a_rPoint) { return a_f < a_rPoint.fHz; });
  const SCurvePoint& rHigh = *it;
  const SCurvePoint& rLow = *(it - 1);
  // Neighbours a rounding apart have no span to interpolate over.
  const double fSpan = std::log(rHigh.fHz / rLow.fHz);
  if (!(fSpan > 0.0)) return rLow.fDb;
  const double t = std::log(a_fHz / rLow.fHz) / fSpan;
  return rLow.fDb + (rHigh.fDb - rLow.fDb) * t;
}

CTargetCurve CTargetCurve::Shifted(double a_fDb) const {
  std::vector<SCurvePoint> vPoints = _vPoints;
  for (SCurvePoint& rPoint : vPoints) rPoint.fDb += a_fDb;
  return CTargetCurve(std::move(vPoints));
}

CTargetCurve CTargetCurve::Minus(const CTargetCurve& a_rOther) const {
  std::vector<double> vfHz;
  for (const SCurvePoint& rPoint : _vPoints) vfHz.push_back(rPoint.fHz);
  for (const SCurvePoint& rPoint : a_rOther._vPoints) vfHz.push_back(rPoint.fHz);
  std::sort(vfHz.begin(), vfHz.end());
  // A frequency both curves share must stay once, as points have to rise.
  vfHz.erase(std::unique(vfHz.begin(), vfHz.end()), vfHz.end());
  std::vector<SCurvePoint> vPoints;
  for (double fHz : vfHz) vPoints.push_back({fHz, DbAt(fHz) - a_rOther.DbAt(fHz)});
  return CTargetCurve(std::move(vPoints));
}

CTargetCurve CTargetCurve::Smoothed(double a_fOctaves) const {
  constexpr double k_fPerOctave = 48.0;
  const double fSpan = _vPoints.size() < 2 ? 0.0 : std::log2(_vPoints.back().fHz / _vPoints.front().fHz);
  if (!(fSpan > 0.0) || !(a_fOctaves > 0.0)) return *this;
  // A span of hundreds of octaves (only a broken file has one) gets fewer points.
  constexpr double k_fCountMax = 20000.0;
  // 20 Hz to 20480 Hz is 10 octaves, hence 481 points. Clamping happens before the cast, which a
  // huge double would overflow.
  const int nCount = static_cast<int>(std::clamp(std::ceil(fSpan * k_fPerOctave) + 1.0, 2.0, k_fCountMax));
  std::vector<double> vfPower(static_cast<size_t>(nCount));
  for (int i = 0; i < nCount; ++i)
    vfPower[static_cast<size_t>(i)] =
        std::pow(10.0, 0.1 * std::clamp(DbAt(_vPoints.front().fHz * std::exp2(fSpan * i / (nCount - 1))), -300.0, 300.0));
  // The window's mean, cut short at the ends. Summed afresh for each point:
  // a running sum would lose the quiet points beside loud ones.
  const double fStep = fSpan / (nCount - 1);
  // Points on each side: 1/3 octave at 48 per octave gives 8, a window of 17.
  const int nHalf = static_cast<int>(std::min(std::round(0.5 * a_fOctaves / fStep), static_cast<double>(nCount)));
  std::vector<SCurvePoint> vPoints;
  for (int i = 0; i < nCount; ++i) {
    const int nLow = std::max(0, i - nHalf), nHigh = std::min(nCount - 1, i + nHalf);
    double fSum = 0.0;
    for (int j = nLow; j <= nHigh; ++j) fSum += vfPower[static_cast<size_t>(j)];
    vPoints.push_back({_vPoints.front().fHz * std::exp2(fStep * i), 10.0 * std::log10(fSum / (nHigh - nLow + 1))});
  }
  // Undoes the rounding of exp2, so the curve ends exactly where it did.
  vPoints.back().fHz = _vPoints.back().fHz;
  return CTargetCurve(std::move(vPoints));
}

}  // namespace Mavix::Fit
