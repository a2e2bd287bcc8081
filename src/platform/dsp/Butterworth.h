// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

#include "platform/dsp/Cascade.h"

namespace Dsp::Butterworth {

// The normalised analog Butterworth low-pass prototype: poles on the unit
// circle in the left half plane, no finite zeros, corner at 1 rad/s.
class AnalogLowPass {
 public:
  // Pole k (0 <= k < order / 2) of the upper half plane; together with its
  // conjugate it forms one second-order factor. Higher k lies farther from
  // the imaginary axis (lower Q).
  static std::complex<double> polePair(int order, int k);
  // The single real pole of an odd order.
  static double realPole() { return -1.0; }
};

// A digital Butterworth low-pass laid out as second-order sections, each with
// unity gain at 0 Hz: the prototype is scaled to the prewarped corner and
// mapped with the bilinear transform.
class LowPassBase : public Cascade {
 public:
  void setup(int order, double sampleRate, double cutoffFrequency);
};

template <int MaxOrder>
class LowPass : public LowPassBase, private CascadeStages<(MaxOrder + 1) / 2> {
 public:
  LowPass() { setCascadeStorage(this->storage()); }
};

}  // namespace Dsp::Butterworth
