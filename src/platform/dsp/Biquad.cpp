// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dsp/Biquad.h"

#include <numbers>

namespace Dsp {

void Biquad::setCoefficients(double a_b0, double a_b1, double a_b2, double a_a1, double a_a2) {
  b0 = a_b0;
  b1 = a_b1;
  b2 = a_b2;
  a1 = a_a1;
  a2 = a_a2;
}

// Output equals input, and the response is 1 at every frequency.
void Biquad::setIdentity() { setCoefficients(1.0, 0.0, 0.0, 0.0, 0.0); }

std::complex<double> Biquad::response(double normalisedFrequency) const {
  const double w = 2.0 * std::numbers::pi * normalisedFrequency;
  // This is z^-1 on the unit circle: 1 at frequency 0, and -1 at 0.5, half the sample rate, up to
  // rounding.
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

}  // namespace Dsp
