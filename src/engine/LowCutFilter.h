#pragma once

namespace Mavix {

// The 30 Hz second-order high-pass (Q 0.71). Designed and run in double
// precision: at oversampled rates the corner lies so far below the rate that
// cos w rounds to 1 in single precision and the design falls apart.
class CLowCutFilter {
 public:
  void Design(double a_fSampleRate);
  void Process(float* a_pfSamples, int a_nFrames);
  // The end of every block: subnormal states become 0.
  void StatesFlush();
  void NonFiniteStateClear();

  double m_b0 = 0.0, m_b1 = 0.0, m_b2 = 0.0, m_a1 = 0.0, m_a2 = 0.0;
  double m_s1 = 0.0, m_s2 = 0.0;
};

}  // namespace Mavix
