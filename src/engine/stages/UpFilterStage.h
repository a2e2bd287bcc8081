// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

#include "engine/chain/ChainSections.h"
#include "engine/stages/Oversampler.h"
#include "engine/stages/StageSignal.h"

namespace Mavix {

// Zero-stuffing and the up filter of each channel's oversampler. The
// oversamplers are this stage's; the down filter stage reaches them here.
class CUpFilterStage {
 public:
  // (32 + 1) / 2 = 16 sections, which also covers the order-4 filter.
  static constexpr int MAX_SECTIONS = COversampler::MAX_FILTER_SECTIONS;

  COversampler& Oversampler(int a_nChannel) { return _aOversamplers[a_nChannel]; }
  const COversampler& Oversampler(int a_nChannel) const { return _aOversamplers[a_nChannel]; }
  // Read from channel 0 alone, so it holds for both channels only while their factors match.
  int Factor() const { return _aOversamplers[0].Factor(); }

  template <class L>
  bool ChainAppend(L&, Chain::CSections& a_rChain) {
    // One call appends both channels' filters, with channel 1 handed over as the other one.
    return _aOversamplers[0].UpChainAppend(_aOversamplers[1], a_rChain);
  }
  template <class L>
  void Process(L&, int a_nChannel, SStageSignal& a_rSignal) {
    COversampler& os = _aOversamplers[a_nChannel];
    // At factor 1 this is pfFrames itself, so later stages write straight into the host's frames.
    // At factor 4, 64 frames become 256 samples.
    a_rSignal.pfSamples = os.Upsample(a_rSignal.pfFrames, a_rSignal.nFrames);
    a_rSignal.nSamples = os.Factor() * a_rSignal.nFrames;
  }
  template <class L>
  std::complex<double> ResponseAt(const L&, double a_fNormalised) const {
    const COversampler& os = _aOversamplers[0];
    // No up filter runs at factor 1, so the stage is flat there.
    return os.Factor() == 1 ? 1.0 : os.UpFilter(os.HighQuality()).response(a_fNormalised);
  }
  template <class L>
  void NonFiniteStatesClear(L&) {
    for (COversampler& os : _aOversamplers) os.UpStatesNonFiniteClear();
  }

 private:
  COversampler _aOversamplers[STAGE_CHANNELS];
};

}  // namespace Mavix
