// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <tuple>

#include "engine/chain/ChainSections.h"
#include "engine/stages/StageSignal.h"
#include "engine/stages/UpFilterStage.h"

namespace Mavix {

// The down filter of each channel's oversampler (the up filter stage's) and
// the decimation back to the host's frames.
class CDownFilterStage {
 public:
  // The filter sections belong to the oversamplers that the up filter stage owns, so the two
  // stages share one bound.
  static constexpr int MAX_SECTIONS = CUpFilterStage::MAX_SECTIONS;

  template <class L>
  bool ChainAppend(L& a_rStages, Chain::CSections& a_rChain) {
    // The stage is looked up by type, so the tuple must hold exactly one CUpFilterStage.
    CUpFilterStage& rUp = std::get<CUpFilterStage>(a_rStages);
    return rUp.Oversampler(0).DownChainAppend(rUp.Oversampler(1), a_rChain);
  }
  template <class L>
  void Process(L& a_rStages, int a_nChannel, SStageSignal& a_rSignal) {
    std::get<CUpFilterStage>(a_rStages).Oversampler(a_nChannel).Downsample(a_rSignal.pfFrames, a_rSignal.nFrames);
    // From here on the signal is the host's frames again: a stage that runs later reads nFrames
    // samples, not the oversampled count.
    a_rSignal.pfSamples = a_rSignal.pfFrames;
    a_rSignal.nSamples = a_rSignal.nFrames;
  }
  template <class L>
  std::complex<double> ResponseAt(const L& a_rStages, double a_fNormalised) const {
    const COversampler& os = std::get<CUpFilterStage>(a_rStages).Oversampler(0);
    // Channel 0 answers for both channels. At factor 1 the response is 1, so the stage leaves the
    // product of responses as it is.
    return os.Factor() == 1 ? 1.0 : os.DownFilter(os.HighQuality()).response(a_fNormalised);
  }
  template <class L>
  void NonFiniteStatesClear(L& a_rStages) {
    CUpFilterStage& rUp = std::get<CUpFilterStage>(a_rStages);
    for (int ch = 0; ch < STAGE_CHANNELS; ++ch) rUp.Oversampler(ch).DownStatesNonFiniteClear();
  }
};

}  // namespace Mavix
