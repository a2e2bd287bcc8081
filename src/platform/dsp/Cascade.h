// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

#include "platform/dsp/Biquad.h"

namespace Dsp {

// A chain of second-order sections for one channel, run in direct form II in
// double precision. The sections and their states live in storage that a
// derived class owns and hands over once with setCascadeStorage; nothing is
// allocated afterwards.
class Cascade {
 public:
  struct Storage {
    int maxStages = 0;
    Biquad* stageArray = nullptr;
    BiquadState* stateArray = nullptr;
  };

  Cascade() = default;
  Cascade(const Cascade&) = delete;
  Cascade& operator=(const Cascade&) = delete;

  int getNumStages() const { return _numStages; }
  const Biquad& operator[](int index) const;
  const BiquadState& state(int index) const;

  // Product of the sections' responses, frequency as a fraction of the rate.
  std::complex<double> response(double normalisedFrequency) const;

  // Clears the section states; the alternating term keeps its value.
  void reset();

  // Runs one channel in place. A term of +-1e-8, alternating in sign from
  // sample to sample and carried across calls, is added at the first section
  // to keep the recursions away from denormal numbers.
  void process(int numSamples, float* data);

  // For engines that run the sections themselves: the states of all stages
  // and the alternating term that the next sample's sign flip starts from.
  BiquadState* states() { return _storage.stateArray; }
  double alternatingTerm() const { return _alternatingTerm; }
  void setAlternatingTerm(double term) { _alternatingTerm = term; }

 protected:
  void setCascadeStorage(const Storage& storage);
  void setNumStages(int numStages);
  Biquad& stage(int index);

 private:
  Storage _storage;
  int _numStages = 0;
  double _alternatingTerm = 1e-8;
};

// Section storage fixed at compile time.
template <int MaxStages>
class CascadeStages {
 protected:
  Cascade::Storage storage() { return Cascade::Storage{MaxStages, _stages, _states}; }

 private:
  Biquad _stages[MaxStages];
  BiquadState _states[MaxStages];
};

}  // namespace Dsp
