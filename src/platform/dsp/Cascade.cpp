// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dsp/Cascade.h"

#include "foundation/Assert.h"

namespace Dsp {

const Biquad& Cascade::operator[](int index) const {
  MAVIX_ASSERT(index >= 0 && index < _numStages);
  return _storage.stageArray[index];
}

const BiquadState& Cascade::state(int index) const {
  MAVIX_ASSERT(index >= 0 && index < _numStages);
  return _storage.stateArray[index];
}

Biquad& Cascade::stage(int index) {
  MAVIX_ASSERT(index >= 0 && index < _numStages);
  return _storage.stageArray[index];
}

void Cascade::setCascadeStorage(const Storage& storage) {
  MAVIX_ASSERT(storage.maxStages > 0 && storage.stageArray && storage.stateArray);
  _storage = storage;
  // No section counts as active until setNumStages is called; until then process leaves the data
  // untouched.
  _numStages = 0;
}

void Cascade::setNumStages(int numStages) {
  MAVIX_ASSERT(numStages >= 0 && numStages <= _storage.maxStages);
  _numStages = numStages;
}

std::complex<double> Cascade::response(double normalisedFrequency) const {
  // Starting from 1 makes an empty chain respond like a plain wire.
  std::complex<double> h = 1.0;
  for (int i = 0; i < _numStages; ++i) h *= _storage.stageArray[i].response(normalisedFrequency);
  return h;
}

void Cascade::reset() {
  for (int i = 0; i < _numStages; ++i) _storage.stateArray[i].reset();
}

void Cascade::process(int numSamples, float* data) {
  // The alternating term does not advance in this case.
  if (_numStages == 0) return;
  const Biquad* const stages = _storage.stageArray;
  BiquadState* const states = _storage.stateArray;
  for (int n = 0; n < numSamples; ++n) {
    // Flipped before use, so from its initial 1e-8 the first sample gets -1e-8.
    _alternatingTerm = -_alternatingTerm;
    double x = data[n];
    for (int i = 0; i < _numStages; ++i) {
      const Biquad& c = stages[i];
      BiquadState& s = states[i];
      // s1 and s2 hold w from one and two samples ago; the feedback and feedforward sums share
      // them.
      double w = x - c.a1 * s.s1 - c.a2 * s.s2;
      if (i == 0) w += _alternatingTerm;
      const double y = c.b0 * w + c.b1 * s.s1 + c.b2 * s.s2;
      // The shift must follow the output sum and run in this order, or s2 would receive the new w
      // instead of the previous one.
      s.s2 = s.s1;
      s.s1 = w;
      x = y;
    }
    // Sections pass doubles to each other; rounding to float happens once, behind the last.
    data[n] = static_cast<float>(x);
  }
}

}  // namespace Dsp
