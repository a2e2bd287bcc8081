// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "engine/chain/ChainKernel.h"
#include "engine/stages/BandDesignsKernel.h"
#include "engine/stages/BandFilter.h"

namespace Mavix {

// The bands whose gain moved in a block, designed together: what a band's
// design takes besides the power of ten runs in vectors across the bands
// (the chain's vector path; the reference path designs them one by one), and
// each band's coefficients come out bit for bit as CBandFilter::DesignSet
// would give them.
class CBandDesigns {
 public:
  static constexpr int CHANNELS = 2;

  void Moved(int a_nBand) { _nMoved |= uint32_t{1} << a_nBand; }

  // Designs the first channel of every band that moved at its present design
  // with the gain of a_pfGains (the state kept) and gives the other channel
  // the same design; true when any design changed.
  bool Run(CBandFilter (&a_aBands)[BAND_COUNT][CHANNELS], const float* a_pfGains);

 private:
  uint32_t _nMoved = 0;
  SBandLanes _lanes;
};

// The path the batch designs take: the chain's (Chain::PathActive) unless
// forced otherwise for designs alone, for tests and benchmarks.
Chain::eKernelPath BandDesignsPath();
void BandDesignsPathForce(Chain::eKernelPath a_ePath);
void BandDesignsPathForceClear();

}  // namespace Mavix
