// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

#include "engine/chain/ChainSections.h"
#include "engine/stages/GainStage.h"
#include "engine/stages/StageSignal.h"

namespace Mavix {

// The input gain, at the host rate in front of everything. It has no
// section: the fused chain applies a steady gain as it takes the frames in
// (CFusedChain::Process), and the engine a gliding one before the chain.
class CInputGainStage {
 public:
  static constexpr int MAX_SECTIONS = 0;

  CGainStage& Gain() { return _gain; }
  const CGainStage& Gain() const { return _gain; }

  template <class L>
  bool ChainAppend(L&, Chain::CSections&) {
    return true;
  }
  template <class L>
  void Process(L&, int, SStageSignal& a_rSignal) {
    _gain.Process(a_rSignal.pfSamples, a_rSignal.nSamples);
  }
  template <class L>
  std::complex<double> ResponseAt(const L&, double) const {
    return _gain.Gain();
  }
  template <class L>
  void NonFiniteStatesClear(L&) {}

 private:
  CGainStage _gain;
};

}  // namespace Mavix
