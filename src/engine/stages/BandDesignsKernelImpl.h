// SPDX-License-Identifier: GPL-3.0-or-later
// The batch designs' arithmetic, written once over a vector-traits class T and
// included by each instruction-set unit after it has defined its T (internal
// linkage, as the chain kernels). The operations are those of
// CBandFilter::_PeakingCoefficients in the same order, each correctly rounded
// in a vector lane as in scalar code, so the bits are the same.
#pragma once

#include "engine/stages/BandDesignsKernel.h"

namespace Mavix {
namespace {

template <class T>
[[gnu::always_inline]] inline typename T::V _Lerp(typename T::V a_a, typename T::V a_b, typename T::V a_t) {
  return T::Add(a_a, T::Mul(T::Sub(a_b, a_a), a_t));
}

template <class T>
void _LanesInterpolate(SBandLanes& L, int a_nLanes) {
  using V = typename T::V;
  const V two = T::Set1(2.0), forty = T::Set1(40.0);
  for (int i = 0; i < a_nLanes; i += T::W) {
    const V u = T::Load(L.afU + i), t = T::Load(L.afT + i);
    const V gainRowC = _Lerp<T>(T::Load(L.afGainC0 + i), T::Load(L.afGainC1 + i), u);
    const V qRowC = _Lerp<T>(T::Load(L.afQC0 + i), T::Load(L.afQC1 + i), u);
    const V gainRowD = _Lerp<T>(T::Load(L.afGainD0 + i), T::Load(L.afGainD1 + i), u);
    const V qRowD = _Lerp<T>(T::Load(L.afQD0 + i), T::Load(L.afQD1 + i), u);
    const V gainDb = _Lerp<T>(gainRowC, gainRowD, t);
    const V q = _Lerp<T>(qRowC, qRowD, t);
    T::Store(L.afAlpha + i, T::Div(T::Load(L.afSinW + i), T::Mul(two, q)));
    T::Store(L.afExponent + i, T::Div(gainDb, forty));
  }
}

template <class T>
void _LanesCoefficients(SBandLanes& L, int a_nLanes) {
  using V = typename T::V;
  const V one = T::Set1(1.0), minusTwo = T::Set1(-2.0);
  for (int i = 0; i < a_nLanes; i += T::W) {
    const V alpha = T::Load(L.afAlpha + i), A = T::Load(L.afPower + i);
    const V alphaTimesA = T::Mul(alpha, A), alphaOverA = T::Div(alpha, A);
    const V b0 = T::Add(one, alphaTimesA), b1 = T::Mul(minusTwo, T::Load(L.afCosW + i)), b2 = T::Sub(one, alphaTimesA);
    const V a0 = T::Add(one, alphaOverA), a2 = T::Sub(one, alphaOverA);
    // a1 is b1.
    T::Store(L.afB0 + i, T::Div(b0, a0));
    const V b1OverA0 = T::Div(b1, a0);
    T::Store(L.afB1 + i, b1OverA0);
    T::Store(L.afB2 + i, T::Div(b2, a0));
    T::Store(L.afA1 + i, b1OverA0);
    T::Store(L.afA2 + i, T::Div(a2, a0));
  }
}

}  // namespace
}  // namespace Mavix

// The unit's two entry points, named after its instruction set.
#define MAVIX_BAND_LANES_UNIT(T, Suffix)                                                                        \
  namespace Mavix {                                                                                            \
  void BandLanesInterpolate##Suffix(SBandLanes& a_rLanes, int a_nLanes) { _LanesInterpolate<T>(a_rLanes, a_nLanes); } \
  void BandLanesCoefficients##Suffix(SBandLanes& a_rLanes, int a_nLanes) {                                    \
    _LanesCoefficients<T>(a_rLanes, a_nLanes);                                                                 \
  }                                                                                                            \
  }
