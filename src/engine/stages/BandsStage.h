// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

#include "engine/chain/ChainSections.h"
#include "engine/params/ParameterModel.h"
#include "engine/stages/BandDesigns.h"
#include "engine/stages/BandFilter.h"
#include "engine/stages/StageSignal.h"

namespace Mavix {

// The 32 peaking bands of both channels; a band at unity gain passes
// unchanged and has no section.
class CBandsStage {
 public:
  static constexpr int MAX_SECTIONS = BAND_COUNT;

  CBandsStage() {
    for (int b = 0; b < BAND_COUNT; ++b) {
      for (CBandFilter& band : _aBands[b]) band = CBandFilter(b);
    }
  }

  const CBandFilter& Band(int a_nBand, int a_nChannel) const { return _aBands[a_nBand][a_nChannel]; }
  // Both channels of a band share one design: the first channel's section
  // is designed, the others take its coefficients. True when the design
  // changed.
  bool DesignSet(int a_nBand, const CBandFilter::SDesign& a_rDesign, bool a_bResetState) {
    CBandFilter(&channels)[STAGE_CHANNELS] = _aBands[a_nBand];
    if (!channels[0].DesignSet(a_rDesign, a_bResetState)) return false;
    for (int ch = 1; ch < STAGE_CHANNELS; ++ch) channels[ch].DesignLike(channels[0], a_bResetState);
    return true;
  }

  // The bands whose gain moved, designed together at the gains given; true
  // when a design changed.
  bool GainsDesign(CBandDesigns& a_rDesigns, const float* a_pfGains) { return a_rDesigns.Run(_aBands, a_pfGains); }

  template <class L>
  bool ChainAppend(L&, Chain::CSections& a_rChain) {
    for (auto& channels : _aBands) {
      if (!channels[0].ChainAppend(channels[1], a_rChain)) return false;
    }
    return true;
  }
  template <class L>
  void Process(L&, int a_nChannel, SStageSignal& a_rSignal) {
    for (auto& channels : _aBands) channels[a_nChannel].Process(a_rSignal.pfSamples, a_rSignal.nSamples);
  }
  template <class L>
  std::complex<double> ResponseAt(const L&, double a_fNormalised) const {
    std::complex<double> h = 1.0;
    for (const auto& channels : _aBands) {
      if (!channels[0].PassesUnchanged()) h *= channels[0].Coefficients().response(a_fNormalised);
    }
    return h;
  }
  template <class L>
  void NonFiniteStatesClear(L&) {
    for (auto& channels : _aBands) {
      for (CBandFilter& band : channels) {
        // A band that passes unchanged has not run.
        if (!band.PassesUnchanged()) band.NonFiniteStateClear();
      }
    }
  }

 private:
  CBandFilter _aBands[BAND_COUNT][STAGE_CHANNELS];
};

}  // namespace Mavix
