#pragma once

namespace Mavix {

// The input gain: a linear factor applied to every sample.
struct CGainStage {
  float m_fGain = 1.0f;

  void Process(float* a_pfSamples, int a_nFrames) const {
    for (int i = 0; i < a_nFrames; ++i) a_pfSamples[i] *= m_fGain;
  }
};

}  // namespace Mavix
