// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chain/ChainSections.h"
#include "platform/dsp/Biquad.h"

namespace Mavix {

// The 30 Hz second-order high-pass (Q 0.71). Designed and run in double
// precision: at oversampled rates the corner lies so far below the rate that
// cos w rounds to 1 in single precision and the design falls apart.
class CLowCutFilter {
 public:
  void Design(double a_fSampleRate);
  void Process(float* a_pfSamples, int a_nFrames);
  // Appends to the fused chain what Process does, for this channel and
  // a_rOther, the other one; false, with nothing appended, when they differ.
  bool ChainAppend(CLowCutFilter& a_rOther, Chain::CSections& a_rChain);
  // The end of every block: subnormal states become 0.
  void StatesFlush();
  void NonFiniteStateClear();

  const Dsp::Biquad& Coefficients() const { return _coefficients; }
  const Dsp::BiquadState& State() const {
    if (_pChain) _pChain->StatesPublish();
    return _state;
  }

 private:
  Dsp::Biquad _coefficients;
  Dsp::BiquadState _state;
  // The chain the state was last appended to, which may hold it.
  const Chain::CSections* _pChain = nullptr;
};

}  // namespace Mavix
