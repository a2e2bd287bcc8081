// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace Mavix::Fit {

struct SCurvePoint {
  double fHz;
  double fDb;
};

// A response curve given at points of rising frequency: straight lines
// between them on a logarithmic frequency axis, held flat outside them.
class CTargetCurve {
 public:
  CTargetCurve() = default;
  // The points must rise, be finite and above 0 Hz, and be at least two (the
  // readers check that and say where a file breaks it).
  explicit CTargetCurve(std::vector<SCurvePoint> a_vPoints);

  double DbAt(double a_fHz) const;
  const std::vector<SCurvePoint>& Points() const { return _vPoints; }
  bool Empty() const { return _vPoints.empty(); }

  // The curve plus a_fDb everywhere.
  CTargetCurve Shifted(double a_fDb) const;
  // This curve minus a_rOther, at the points of both.
  CTargetCurve Minus(const CTargetCurve& a_rOther) const;
  // Smoothed over a_fOctaves (1/N for "1/N octave") around every frequency,
  // averaging power, on a grid of 48 points per octave over the curve's span.
  CTargetCurve Smoothed(double a_fOctaves) const;

 private:
  std::vector<SCurvePoint> _vPoints;
};

}  // namespace Mavix::Fit
