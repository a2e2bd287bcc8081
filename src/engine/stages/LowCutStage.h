// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

#include "engine/chain/ChainSections.h"
#include "engine/stages/LowCutFilter.h"
#include "engine/stages/StageSignal.h"

namespace Mavix {

// The low cut of both channels; while it is out it has no section.
class CLowCutStage {
 public:
  static constexpr int MAX_SECTIONS = 1;

  bool In() const { return _bIn; }
  // Only the switch moves: coefficients and states stay, so a filter put back in runs on from the
  // states it holds.
  void InSet(bool a_bIn) { _bIn = a_bIn; }
  void Design(double a_fOversampledRate) {
    // Designed even while the low cut is out, so InSet needs no design of its own. Both channels
    // get the same rate and hence equal coefficients, which ChainAppend requires.
    for (CLowCutFilter& lowCut : _aLowCuts) lowCut.Design(a_fOversampledRate);
  }
  const CLowCutFilter& LowCut(int a_nChannel) const { return _aLowCuts[a_nChannel]; }

  template <class L>
  bool ChainAppend(L&, Chain::CSections& a_rChain) {
    // While out, this is true with nothing appended; false means that the two channels'
    // coefficients differ.
    return !_bIn || _aLowCuts[0].ChainAppend(_aLowCuts[1], a_rChain);
  }
  template <class L>
  void Process(L&, int a_nChannel, SStageSignal& a_rSignal) {
    if (_bIn) _aLowCuts[a_nChannel].Process(a_rSignal.pfSamples, a_rSignal.nSamples);
  }
  template <class L>
  std::complex<double> ResponseAt(const L&, double a_fNormalised) const {
    return _bIn ? _aLowCuts[0].Coefficients().response(a_fNormalised) : 1.0;
  }
  template <class L>
  void NonFiniteStatesClear(L&) {
    // Done whether in or out, since states kept while out are used again once the filter is back
    // in.
    for (CLowCutFilter& lowCut : _aLowCuts) lowCut.NonFiniteStateClear();
  }

 private:
  CLowCutFilter _aLowCuts[STAGE_CHANNELS];
  bool _bIn = false;
};

}  // namespace Mavix
