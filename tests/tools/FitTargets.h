// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Target curves built from formulas for the fit's tests and its benchmark:
// shelves, tilts, a lift and a headphone-style correction, each within
// +/-12 dB with no feature narrower than a third of an octave, and two that
// the bands cannot reach.

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/fit/TargetCurve.h"

namespace FitTest {

struct STargetCase {
  std::string szName;
  std::function<double(double)> fnDb;  // of the frequency in Hz
  friend std::ostream& operator<<(std::ostream& a_rOut, STargetCase const& a_rCase) { return a_rOut << a_rCase.szName; }
};

// A step of a_fDb centred on a_fHz in log frequency, a_fOctaves wide from 10 % to 90 %.
inline double Shelf(double a_fHz, double a_fCornerHz, double a_fDb, double a_fOctaves) {
  return a_fDb / (1.0 + std::exp(4.4 * std::log2(a_fHz / a_fCornerHz) / a_fOctaves));
}
// A bell of a_fDb at a_fCentreHz, a_fOctaves wide at half its height.
inline double Bell(double a_fHz, double a_fCentreHz, double a_fDb, double a_fOctaves) {
  const double x = std::log2(a_fHz / a_fCentreHz) / (a_fOctaves / 2.0);
  return a_fDb * std::exp(-0.6931 * x * x);
}

inline std::vector<STargetCase> ReachableTargets() {
  return {
      {"bass shelf +6 dB below 100 Hz", [](double f) { return Shelf(f, 100.0, 6.0, 2.0); }},
      {"treble shelf -5 dB above 6 kHz", [](double f) { return -5.0 - Shelf(f, 6000.0, -5.0, 1.5); }},
      {"bass shelf +12 dB below 60 Hz", [](double f) { return Shelf(f, 60.0, 12.0, 1.0); }},
      {"tilt -3 to +3 dB", [](double f) { return 3.0 * std::log10(f / 632.0) / 1.5; }},
      {"tilt +4 to -4 dB", [](double f) { return -4.0 * std::log10(f / 632.0) / 1.5; }},
      {"lift +4 dB", [](double) { return 4.0; }},
      {"headphone correction",
       [](double f) { return Shelf(f, 80.0, 4.0, 1.5) + Bell(f, 3000.0, -3.0, 1.0) + Bell(f, 8000.0, 5.0, 0.7); }},
  };
}

inline std::vector<STargetCase> OutOfReachTargets() {
  return {
      {"notch -10 dB a tenth of an octave wide at 1 kHz", [](double f) { return Bell(f, 1000.0, -10.0, 0.1); }},
      {"lift +18 dB", [](double) { return 18.0; }},
  };
}

// The formula at 48 points per octave from 10 Hz to 24 kHz.
inline Mavix::Fit::CTargetCurve Curve(STargetCase const& a_rCase) {
  std::vector<Mavix::Fit::SCurvePoint> vPoints;
  for (int i = 0; i <= 48 * 11; ++i) {
    const double fHz = 10.0 * std::exp2(i / 48.0);
    if (fHz > 24000.0) break;
    vPoints.push_back({fHz, a_rCase.fnDb(fHz)});
  }
  return Mavix::Fit::CTargetCurve(std::move(vPoints));
}

}  // namespace FitTest
