// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/BandDesigns.h"

#include <atomic>
#include <bit>
#include <cmath>

namespace Mavix {

namespace {

// Redesigns the bands whose gain moved, several at a time where vector kernels exist. Run walks
// the mask of moved bands, collects those that need the full calculation into lanes, runs the
// interpolation, the power of ten and the coefficient kernels over them in that order, and hands
// the results back to each band. Bands settled early, and all bands on a path without kernels,
// skip the lanes. A process-wide override can replace the chain's choice of path.
constexpr int k_nNotForced = -1;
std::atomic<int> g_nForced{k_nNotForced};

// The widest vector (AVX-512) spans this many lanes; every path runs whole
// multiples of it.
constexpr int k_nLaneMultiple = 8;
static_assert(SBandLanes::LANES % k_nLaneMultiple == 0);

struct SLaneKernels {
  FnBandLanes pfnInterpolate = nullptr;
  FnBandLanes pfnCoefficients = nullptr;
};

// Null pointers mean that the path has no vector kernels; Run then designs band by band.
SLaneKernels _Kernels(Chain::eKernelPath a_ePath) {
#if defined(__x86_64__)
  switch (a_ePath) {
    case Chain::eKernelPath::Sse2:
      return {&BandLanesInterpolateSse2, &BandLanesCoefficientsSse2};
    case Chain::eKernelPath::Avx2:
      return {&BandLanesInterpolateAvx2, &BandLanesCoefficientsAvx2};
    case Chain::eKernelPath::Avx512:
      return {&BandLanesInterpolateAvx512, &BandLanesCoefficientsAvx512};
    default:
      break;
  }
#endif
  (void)a_ePath;
  return {};
}

// What lanes past the bands in use compute: a flat band, no NaN or division
// by zero in the unused lanes.
constexpr CBandFilter::SPeakingInputs k_padding = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0};

void _LaneSet(SBandLanes& L, int i, const CBandFilter::SPeakingInputs& a_r) {
  L.afU[i] = a_r.fU;
  L.afT[i] = a_r.fT;
  L.afGainC0[i] = a_r.fGainC0;
  L.afGainC1[i] = a_r.fGainC1;
  L.afGainD0[i] = a_r.fGainD0;
  L.afGainD1[i] = a_r.fGainD1;
  L.afQC0[i] = a_r.fQC0;
  L.afQC1[i] = a_r.fQC1;
  L.afQD0[i] = a_r.fQD0;
  L.afQD1[i] = a_r.fQD1;
  L.afSinW[i] = a_r.fSinW;
  L.afCosW[i] = a_r.fCosW;
}

}  // namespace

Chain::eKernelPath BandDesignsPath() {
  const int nForced = g_nForced.load(std::memory_order_relaxed);
  return nForced == k_nNotForced ? Chain::PathActive() : static_cast<Chain::eKernelPath>(nForced);
}

void BandDesignsPathForce(Chain::eKernelPath a_ePath) {
  // A path this machine cannot run becomes the reference path, so a forced value never selects
  // unavailable kernels.
  const Chain::eKernelPath e = Chain::PathAvailable(a_ePath) ? a_ePath : Chain::eKernelPath::Reference;
  g_nForced.store(static_cast<int>(e), std::memory_order_relaxed);
}

void BandDesignsPathForceClear() { g_nForced.store(k_nNotForced, std::memory_order_relaxed); }

bool CBandDesigns::Run(CBandFilter (&a_aBands)[BAND_COUNT][CHANNELS], const float* a_pfGains) {
  if (_nMoved == 0) return false;
  uint32_t nMoved = _nMoved;
  // Cleared up front, as this call handles every band in the copy; the next call sees only bands
  // marked after it.
  _nMoved = 0;
  const SLaneKernels kernels = _Kernels(BandDesignsPath());
  bool bChanged = false;
  int anLaneBand[SBandLanes::LANES];
  int nLanes = 0;
  // Each step clears the lowest set bit: a mask of binary 10100 visits band 2, then band 4.
  for (; nMoved != 0; nMoved &= nMoved - 1) {
    const int b = std::countr_zero(nMoved);
    CBandFilter(&channels)[CHANNELS] = a_aBands[b];
    if (!kernels.pfnInterpolate) {
      CBandFilter::SDesign design = channels[0].Design();
      design.fGain = a_pfGains[b];
      // An unchanged design leaves the second channel alone too, since it already follows the
      // first.
      if (!channels[0].DesignSet(design, false)) continue;
      bChanged = true;
      channels[1].DesignLike(channels[0], false);
      continue;
    }
    // The next free lane is offered to the band but claimed only at the end of the loop body;
    // after an Unchanged or Designed result the following band gets the same lane.
    const CBandFilter::eDesignStart eStart = channels[0].GainDesignStart(a_pfGains[b], _lanes, nLanes);
    if (eStart == CBandFilter::eDesignStart::Unchanged) continue;
    bChanged = true;
    if (eStart == CBandFilter::eDesignStart::Designed) {
      channels[1].DesignLike(channels[0], false);
      continue;
    }
    // Lanes are packed without gaps, so the band behind each one has to be remembered for handing
    // the results back.
    anLaneBand[nLanes++] = b;
  }
  if (nLanes == 0) return bChanged;

  SBandLanes& L = _lanes;
  // Rounds up to whole vectors: 11 lanes run as 16. LANES is itself a multiple of 8, so the
  // padding stays inside the arrays.
  const int nLanesRun = (nLanes + k_nLaneMultiple - 1) / k_nLaneMultiple * k_nLaneMultiple;
  for (int i = nLanes; i < nLanesRun; ++i) _LaneSet(L, i, k_padding);
  kernels.pfnInterpolate(L, nLanesRun);
  // The one operation that is not correctly rounded stays the library's, as
  // in the scalar design.
  for (int i = 0; i < nLanes; ++i) L.afPower[i] = std::pow(10.0, L.afExponent[i]);
  // The padding lanes need no library call: a factor of 1 is 0 dB, which fits their flat inputs.
  for (int i = nLanes; i < nLanesRun; ++i) L.afPower[i] = 1.0;
  kernels.pfnCoefficients(L, nLanesRun);
  for (int i = 0; i < nLanes; ++i) {
    CBandFilter(&channels)[CHANNELS] = a_aBands[anLaneBand[i]];
    Dsp::Biquad c;
    c.setCoefficients(L.afB0[i], L.afB1[i], L.afB2[i], L.afA1[i], L.afA2[i]);
    // The first channel takes the finished coefficients before the second copies its design; the
    // other order would copy the old ones.
    channels[0].CoefficientsTake(c);
    channels[1].DesignLike(channels[0], false);
  }
  return bChanged;
}

}  // namespace Mavix
