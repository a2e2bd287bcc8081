#pragma once

namespace Mavix {

// The input gain: a linear factor applied to every sample.
class CGainStage {
 public:
  CGainStage() = default;
  explicit CGainStage(float a_fGain) : _fGain(a_fGain) {}

  void GainSet(float a_fGain) { _fGain = a_fGain; }
  float Gain() const { return _fGain; }

  // A unity gain leaves the samples as they are, bit for bit: multiplying
  // would still quieten a signalling NaN.
  void Process(float* a_pfSamples, int a_nFrames) const {
    if (_fGain == 1.0f) return;
    for (int i = 0; i < a_nFrames; ++i) a_pfSamples[i] *= _fGain;
  }

 private:
  float _fGain = 1.0f;
};

}  // namespace Mavix
