// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/stages/BlockRamp.h"

namespace Mavix {

// The input gain: a linear factor applied to every sample. While the gain
// moves, each block glides from the gain the previous block ended on to the
// block's own gain, sample by sample (CBlockRamp).
class CGainStage {
 public:
  CGainStage() = default;
  explicit CGainStage(float a_fGain) : _fGain(a_fGain), _fGainBefore(a_fGain) {}

  // The gain of the block to come, reached at its last sample.
  void GainSet(float a_fGain) { _fGain = a_fGain; }
  float Gain() const { return _fGain; }
  // The gain the last block ended on: where the block to come starts.
  float GainBefore() const { return _fGainBefore; }
  bool Glides() const { return _fGainBefore != _fGain; }
  // The block is over; the next one starts from its gain.
  void BlockEnd() { _fGainBefore = _fGain; }

  // A unity gain leaves the samples as they are, bit for bit: multiplying
  // would still quieten a signalling NaN. Within a glide the same holds for
  // any sample whose gain is unity.
  void Process(float* a_pfSamples, int a_nFrames) const {
    if (Glides()) {
      const CBlockRamp ramp(_fGainBefore, _fGain, a_nFrames);
      for (int i = 0; i < a_nFrames; ++i) {
        const float fGain = ramp.At(i);
        if (fGain != 1.0f) a_pfSamples[i] *= fGain;
      }
      return;
    }
    if (_fGain == 1.0f) return;
    for (int i = 0; i < a_nFrames; ++i) a_pfSamples[i] *= _fGain;
  }

 private:
  float _fGain = 1.0f;
  float _fGainBefore = 1.0f;
};

}  // namespace Mavix
