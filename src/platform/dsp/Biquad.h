// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cfloat>
#include <cmath>
#include <complex>

namespace Dsp {

// Coefficients of one second-order section, normalised so that a0 is 1:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
// The coefficients are shared; the running state lives in BiquadState so that
// several channels can run one design.
class Biquad {
 public:
  void setCoefficients(double b0, double b1, double b2, double a1, double a2);
  void setIdentity();

  // Complex response at a frequency given as a fraction of the sample rate.
  std::complex<double> response(double normalisedFrequency) const;

  // Equal when every coefficient is equal.
  bool operator==(const Biquad&) const = default;

  double b0 = 1.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;
};

// Direct-form-II state of one section.
struct BiquadState {
  double s1 = 0.0;
  double s2 = 0.0;

  void reset() { s1 = s2 = 0.0; }
  // Subnormal values become +0.
  void subnormalsFlush() {
    if (s1 != 0.0 && std::fabs(s1) < DBL_MIN) s1 = 0.0;
    if (s2 != 0.0 && std::fabs(s2) < DBL_MIN) s2 = 0.0;
  }
};

}  // namespace Dsp
