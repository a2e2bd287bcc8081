// SPDX-License-Identifier: GPL-3.0-or-later
// The group kernel, written once over a vector-traits class T and included by
// each instruction-set unit after it has defined its T. Everything here has
// internal linkage, so that no code compiled for a wider instruction set can
// be picked by the linker for another unit.
//
// Layout: a vector holds S = T::W / 2 sections for both channels (lanes 2q and
// 2q + 1 for slot q). With NV vectors, section p of the group sits in vector
// p % NV, slot p / NV. The group runs as a wavefront: in step t section p
// works on sample t - p, so all sections of a step are independent. The input
// of section p + 1 is what section p gave in the previous step: vector j takes
// vector j - 1's outputs as they are, and vector 0 takes vector NV - 1's
// outputs moved up by one slot, with the next input sample in slot 0.
#pragma once

#include <cfloat>
#include <cstdint>
#include <utility>

#include "engine/chain/ChainKernel.h"

namespace Mavix::Chain {
namespace {

template <int N, class F>
[[gnu::always_inline]] inline void _Unroll(F&& a_f) {
  [&]<int... J>(std::integer_sequence<int, J...>) __attribute__((always_inline)) {
    (a_f(std::integral_constant<int, J>{}), ...);
  }(std::make_integer_sequence<int, N>{});
}

// The vectors that test their flags in every step, bit j for vector j: all
// of them (EVERY_VECTOR), none (a group of bands: every section rounds its
// input and none has an alternating term), or a few, as when one group holds
// the whole chain and the cascades before and after the bands sit in two
// vectors each. Every test left out saves more than the flags' work: with
// all nine vectors of the 2x chain testing, their masks and words no longer
// fit the registers and are loaded in every step.
inline constexpr unsigned EVERY_VECTOR = ~0u;

template <class T, int NV>
struct SGroupLayout {
  static constexpr int W = T::W;
  static constexpr int S = W / 2;
  alignas(64) double afB0[NV][W], afB1[NV][W], afB2[NV][W], afA1[NV][W], afA2[NV][W];
  // The alternating term of even and of odd steps. First sign trick: lanes
  // without a term hold -0, the one value whose addition changes nothing, not
  // even the sign of a zero (x + +0 would turn -0 into +0), so that one add
  // serves every lane without a blend.
  alignas(64) double afAltEven[NV][W], afAltOdd[NV][W];
  alignas(64) double afPosition[NV][W];
  alignas(64) double afS1[NV][W], afS2[NV][W];
  // A bit per lane.
  std::uint8_t anRound[NV], anFlush[NV], anAlt[NV];

  // Bit j: vector j has a lane that does not round its input or that adds
  // an alternating term.
  unsigned nMixedVectors;
  // Whether every vector has a section that rounds its input.
  bool bEveryVectorRounds;

  // What stays while the sections stay: places, flags, and the coefficients
  // (zero in lanes past the group's end).
  void Prepare(const SGroupJob& a_rJob) {
    for (int j = 0; j < NV; ++j) {
      anRound[j] = anFlush[j] = anAlt[j] = 0;
      for (int q = 0; q < S; ++q) {
        const int p = q * NV + j;
        for (int ch = 0; ch < 2; ++ch) {
          const int l = 2 * q + ch;
          const bool bReal = p < a_rJob.nSections;
          const SSection& s = a_rJob.pSections[bReal ? p : 0];
          afB0[j][l] = afB1[j][l] = afB2[j][l] = afA1[j][l] = afA2[j][l] = 0.0;
          // Lanes past the group's end never count as active.
          afPosition[j][l] = bReal ? double(p) : 1e300;
          afAltEven[j][l] = afAltOdd[j][l] = -0.0;
          // Lanes past the end round as the vector's first section does
          // (always a real one): it does not matter there, and it saves the
          // blend in vectors that are otherwise uniform.
          if (bReal ? s.bRoundIn : a_rJob.pSections[j].bRoundIn) anRound[j] |= 1u << l;
          if (bReal && s.bFlush) anFlush[j] |= 1u << l;
          if (bReal && s.bAlternating) anAlt[j] |= 1u << l;
        }
      }
    }
    bEveryVectorRounds = true;
    for (int j = 0; j < NV; ++j) bEveryVectorRounds = bEveryVectorRounds && anRound[j] != 0;
    nMixedVectors = 0;
    for (int j = 0; j < NV; ++j) nMixedVectors |= anRound[j] != (1u << W) - 1u || anAlt[j] != 0 ? 1u << j : 0u;
    CoefficientsPrepare(a_rJob);
  }

  // After a glide, only the coefficients of the real sections change.
  void CoefficientsPrepare(const SGroupJob& a_rJob) {
    for (int p = 0; p < a_rJob.nSections; ++p) {
      const Dsp::Biquad& c = a_rJob.pSections[p].c;
      const int j = p % NV, l = 2 * (p / NV);
      afB0[j][l] = afB0[j][l + 1] = c.b0;
      afB1[j][l] = afB1[j][l + 1] = c.b1;
      afB2[j][l] = afB2[j][l + 1] = c.b2;
      afA1[j][l] = afA1[j][l + 1] = c.a1;
      afA2[j][l] = afA2[j][l + 1] = c.a2;
    }
  }

  // What each call brings: the states and the alternating terms.
  void BlockLoad(const SGroupJob& a_rJob) {
    for (int j = 0; j < NV; ++j) {
      for (int q = 0; q < S; ++q) {
        const int p = q * NV + j;
        const bool bReal = p < a_rJob.nSections;
        for (int ch = 0; ch < 2; ++ch) {
          const int l = 2 * q + ch;
          afS1[j][l] = bReal ? a_rJob.pfStateIn[4 * p + ch] : 0.0;
          afS2[j][l] = bReal ? a_rJob.pfStateIn[4 * p + 2 + ch] : 0.0;
          if ((anAlt[j] & (1u << l)) == 0) continue;
          // Second sign trick: section p works on sample t - p in step t,
          // whose term is e0 (-1)^(t - p), with e0 the term of the block's
          // first sample. Its sign depends on the parity of t - p, so
          // folding (-1)^p into the term here leaves one table for even
          // and one for odd steps, the same for every section.
          const double e0 = a_rJob.pSections[p].afAlternating[ch];
          const double e = (p % 2 == 0) ? e0 : -e0;
          afAltEven[j][l] = e;
          afAltOdd[j][l] = -e;
        }
      }
    }
  }

  void StatesStore(const SGroupJob& a_rJob) const {
    for (int j = 0; j < NV; ++j) {
      for (int q = 0; q < S; ++q) {
        const int p = q * NV + j;
        if (p >= a_rJob.nSections) continue;
        for (int ch = 0; ch < 2; ++ch) {
          a_rJob.pfStateOut[4 * p + ch] = afS1[j][2 * q + ch];
          a_rJob.pfStateOut[4 * p + 2 + ch] = afS2[j][2 * q + ch];
        }
      }
    }
  }
};

// Tested: the vectors that test their flags in every step (the others round
// every lane and add no term). EveryVectorRounds (with merge-masking): no
// vector that tests skips the rounding, which saves the tests of the
// rounding flags.
template <class T, int NV, bool Exact, unsigned Tested, bool EveryVectorRounds = false>
[[gnu::noinline]] void _GroupRun(const SGroupJob& a_rJob, SGroupLayout<T, NV>& L) {
  using V = typename T::V;
  using M = typename T::M;
  constexpr int W = T::W;
  static_assert(W <= 8);
  L.BlockLoad(a_rJob);

  const int P = a_rJob.nSections;
  const int N = a_rJob.nSamples;
  const double* const pfIn = a_rJob.pfIn;
  double* const pfOut = a_rJob.pfOut;
  const int nTapVector = (P - 1) % NV;
  const int nTapSlot = (P - 1) / NV;
  const int nTap = P - 1;
  constexpr unsigned k_nAllLanes = (1u << W) - 1u;

  // Every per-vector loop is unrolled with constant indices, so that the
  // states and the values in flight stay in registers.
  M aRound[NV], aFlush[NV];
  V S1[NV], S2[NV], X[NV];
  // Bit j: vector j rounds some lane, adds some term. One word each, so that
  // the tests in every step need no load.
  unsigned nRounding = 0, nAlternating = 0;
  _Unroll<NV>([&](auto J) __attribute__((always_inline)) {
    constexpr int j = decltype(J)::value;
    nRounding |= L.anRound[j] != 0 ? 1u << j : 0u;
    nAlternating |= L.anAlt[j] != 0 ? 1u << j : 0u;
    aRound[j] = T::MaskFromBits(L.anRound[j]);
    aFlush[j] = T::MaskFromBits(L.anFlush[j]);
    S1[j] = T::Load(L.afS1[j]);
    S2[j] = T::Load(L.afS2[j]);
    X[j] = T::Zero();
  });
  alignas(16) static constexpr double k_afZeroPair[2] = {0.0, 0.0};
  X[0] = T::ShiftIn(T::Zero(), N > 0 ? pfIn : k_afZeroPair);
  const V vSamples = T::Set1(double(N));
  alignas(64) double afTap[W];

  // Which bounds of its samples can leave a section idle in a step: none
  // (the steady state), only the first (filling: t - p >= 0, so p <= t), only
  // the last (draining: t - p < N, so p > t - N; lanes past the group's end
  // then count as active, which changes only their states, never read), or
  // both (blocks shorter than the group).
  enum eRamp : int { Steady, Fill, Drain, Both };
  auto step = [&](int t, auto a_ramp) __attribute__((always_inline)) {
    constexpr eRamp Ramp = decltype(a_ramp)::value;
    const double(*const afAlt)[W] = (t & 1) ? L.afAltOdd : L.afAltEven;
    [[maybe_unused]] V vStep;
    if constexpr (Ramp == Fill || Ramp == Both) vStep = T::Set1(double(t));
    if constexpr (Ramp == Drain) vStep = T::Set1(double(t - N));
    // From the last vector down, so that each output can take the place of
    // the input that has just been used: the states and the values in flight
    // then fit the registers.
    V yLast;
    _Unroll<NV>([&](auto J) __attribute__((always_inline)) {
      constexpr int j = NV - 1 - decltype(J)::value;
      constexpr bool bTested = (Tested >> j) & 1u;
      V x;
      if constexpr (!bTested) {
        x = T::Round(X[j]);
      } else if constexpr (T::MERGE_MASKING) {
        x = !EveryVectorRounds && (nRounding & (1u << j)) == 0 ? X[j] : T::RoundWhere(T::MaskLoad(L.anRound[j]), X[j]);
      } else {
        // A vector of sections that all round, or that none does, needs no
        // blend; the branches go the same way in every step.
        if (L.anRound[j] == k_nAllLanes)
          x = T::Round(X[j]);
        else if (L.anRound[j] == 0)
          x = X[j];
        else
          x = T::Select(aRound[j], X[j], T::Round(X[j]));
      }
      const V s1 = S1[j];
      // Both products of s2 first: its register is then free for w, so that
      // the states change places without a move.
      const V a2s2 = T::Mul(T::Load(L.afA2[j]), S2[j]);
      const V b2s2 = T::Mul(T::Load(L.afB2[j]), S2[j]);
      V w = T::Sub(T::Sub(x, T::Mul(T::Load(L.afA1[j]), s1)), a2s2);
      if constexpr (bTested) {
        if (nAlternating & (1u << j)) w = T::Add(w, T::Load(afAlt[j]));
      }
      if constexpr (Exact) w = T::Flush(w, aFlush[j]);
      V y = T::Add(T::Add(T::Mul(T::Load(L.afB0[j]), w), T::Mul(T::Load(L.afB1[j]), s1)), b2s2);
      if constexpr (Exact) y = T::Flush(y, aFlush[j]);
      if constexpr (Ramp != Steady) {
        M active;
        if constexpr (Ramp == Fill)
          active = T::LessEqual(T::Load(L.afPosition[j]), vStep);
        else if constexpr (Ramp == Drain)
          active = T::Greater(T::Load(L.afPosition[j]), vStep);
        else
          active = T::Active(T::Sub(vStep, T::Load(L.afPosition[j])), vSamples);
        S2[j] = T::Select(active, S2[j], s1);
        S1[j] = T::Select(active, s1, w);
      } else {
        S2[j] = s1;
        S1[j] = w;
      }
      if (j == nTapVector) T::Store(afTap, y);
      if constexpr (j == NV - 1)
        yLast = y;
      else
        X[j + 1] = y;
    });
    const int nOut = t - nTap;
    if (Ramp == Steady || (nOut >= 0 && nOut < N)) {
      pfOut[2 * nOut] = afTap[2 * nTapSlot];
      pfOut[2 * nOut + 1] = afTap[2 * nTapSlot + 1];
    }
    X[0] = T::ShiftIn(yLast, t + 1 < N ? pfIn + 2 * (t + 1) : k_afZeroPair);
  };

  const int nSteps = N + P - 1;
  const int nSteadyBegin = P - 1 < nSteps ? P - 1 : nSteps;
  const int nSteadyEnd = N > nSteadyBegin ? N : nSteadyBegin;
  const int nFillEnd = N < nSteadyBegin ? N : nSteadyBegin;
  using TFill = std::integral_constant<eRamp, Fill>;
  using TSteady = std::integral_constant<eRamp, Steady>;
  int t = 0;
  for (; t < nFillEnd; ++t) step(t, TFill{});
  for (; t < nSteadyBegin; ++t) step(t, std::integral_constant<eRamp, Both>{});
  // Two steps at a time: the states are back in their registers after two.
  for (; t + 1 < nSteadyEnd; t += 2) {
    step(t, TSteady{});
    step(t + 1, TSteady{});
  }
  for (; t < nSteadyEnd; ++t) step(t, TSteady{});
  // From here on t >= P - 1: no section waits for its first sample.
  for (; t < nSteps; ++t) step(t, std::integral_constant<eRamp, Drain>{});

  _Unroll<NV>([&](auto J) __attribute__((always_inline)) {
    constexpr int j = decltype(J)::value;
    T::Store(L.afS1[j], S1[j]);
    T::Store(L.afS2[j], S2[j]);
  });
  L.StatesStore(a_rJob);
}

// A group that holds the whole chain has the up filter's cascade in its
// first two vectors and the down filter's in the two before those whose last
// slot is empty (EmptyLast of them, as the group is 0 to 3 sections short of
// full). When every other vector is uniform, only those four test their
// flags. In groups of fewer than six vectors that would save little.
inline constexpr int k_nEdgeGroupVectorsMin = 6;
template <class T, int NV, int EmptyLast = 0>
bool _EdgesRun(const SGroupJob& a_rJob, SGroupLayout<T, NV>& L) {
  constexpr unsigned k_nEdges = 0b11u | (0b11u << (NV - 2 - EmptyLast));
  if ((L.nMixedVectors & ~k_nEdges) == 0) {
    _GroupRun<T, NV, false, k_nEdges, true>(a_rJob, L);
    return true;
  }
  if constexpr (EmptyLast + 1 < T::W / 2) return _EdgesRun<T, NV, EmptyLast + 1>(a_rJob, L);
  return false;
}

template <class T, int NV>
void _GroupDispatch(const SGroupJob& a_rJob) {
  constexpr int S = T::W / 2;
  if constexpr (NV > 1) {
    if ((a_rJob.nSections + S - 1) / S < NV) return _GroupDispatch<T, NV - 1>(a_rJob);
  }
  using Layout = SGroupLayout<T, NV>;
  static_assert(sizeof(Layout) <= PREPARED_BYTES && alignof(Layout) <= PREPARED_ALIGNMENT);
  Layout& L = *static_cast<Layout*>(a_rJob.pPrepared);
  if (a_rJob.eArrange == ePrepare::Everything)
    L.Prepare(a_rJob);
  else if (a_rJob.eArrange == ePrepare::Coefficients)
    L.CoefficientsPrepare(a_rJob);
  if (a_rJob.bExact)
    _GroupRun<T, NV, true, EVERY_VECTOR>(a_rJob, L);
  else if (L.nMixedVectors == 0)
    _GroupRun<T, NV, false, 0>(a_rJob, L);
  else if (T::MERGE_MASKING && L.bEveryVectorRounds) {
    if constexpr (T::MERGE_MASKING && NV >= k_nEdgeGroupVectorsMin) {
      if (_EdgesRun<T, NV>(a_rJob, L)) return;
    }
    _GroupRun<T, NV, false, EVERY_VECTOR, T::MERGE_MASKING>(a_rJob, L);
  } else {
    _GroupRun<T, NV, false, EVERY_VECTOR>(a_rJob, L);
  }
}

}  // namespace
}  // namespace Mavix::Chain
