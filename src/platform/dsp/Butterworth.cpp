// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dsp/Butterworth.h"

#include <cmath>
#include <numbers>

#include "foundation/Assert.h"

namespace Dsp::Butterworth {

std::complex<double> AnalogLowPass::polePair(int order, int k) {
  // Angles start from the positive imaginary axis and turn left: order 4 gives 112.5 degrees for k
  // = 0 and 157.5 for k = 1.
  const double angle = std::numbers::pi * 0.5 + std::numbers::pi * (2 * k + 1) / (2.0 * order);
  return std::polar(1.0, angle);
}

namespace {

// Bilinear map s = (z - 1) / (z + 1) of an analog pole already scaled to the
// prewarped corner.
std::complex<double> _BilinearPole(std::complex<double> s) { return (1.0 + s) / (1.0 - s); }

}  // namespace

void LowPassBase::setup(int order, double sampleRate, double cutoffFrequency) {
  MAVIX_ASSERT(order > 0 && sampleRate > 0.0 && cutoffFrequency > 0.0);
  MAVIX_ASSERT(cutoffFrequency < sampleRate * 0.5);
  const int pairs = order / 2;
  const bool odd = (order % 2) != 0;
  // Must precede the stage() calls, which assert their index against this count. Order 5 gives two
  // pairs and one real pole, so 3 stages.
  setNumStages(pairs + (odd ? 1 : 0));

  // The tangent offsets the bilinear map's frequency warping, so the corner lands on the cutoff.
  // At a quarter of the sample rate it is 1.
  const double warped = std::tan(std::numbers::pi * cutoffFrequency / sampleRate);
  int index = 0;
  if (odd) {
    const double z = (1.0 + warped * AnalogLowPass::realPole()) / (1.0 - warped * AnalogLowPass::realPole());
    const double a1 = -z;
    // The gain at 0 Hz is 2g / (1 + a1), which this makes 1.
    const double g = (1.0 + a1) * 0.5;
    stage(index++).setCoefficients(g, g, 0.0, a1, 0.0);
  }
  // Lowest Q first.
  for (int k = pairs - 1; k >= 0; --k) {
    const std::complex<double> z = _BilinearPole(warped * AnalogLowPass::polePair(order, k));
    const double a1 = -2.0 * z.real();
    const double a2 = std::norm(z);
    // The numerator sums to 4g at 0 Hz, hence the quarter.
    const double g = (1.0 + a1 + a2) * 0.25;
    stage(index++).setCoefficients(g, 2.0 * g, g, a1, a2);
  }
  reset();
}

}  // namespace Dsp::Butterworth
