// SPDX-License-Identifier: GPL-3.0-or-later
// The group kernel for AVX-512F: four sections of both channels per vector.
#include <cfloat>
#include <cstdint>

#include <immintrin.h>

#include "engine/chain/ChainKernel.h"

namespace Mavix::Chain {
namespace {

struct TAvx512 {
  using V = __m512d;
  using M = __mmask8;
  static constexpr int W = 8;

  static V Zero() { return _mm512_setzero_pd(); }
  static V Set1(double a_f) { return _mm512_set1_pd(a_f); }
  static V Load(const double* a_p) { return _mm512_load_pd(a_p); }
  static void Store(double* a_p, V a_v) { _mm512_store_pd(a_p, a_v); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  // The widening leaves the flags alone: a subnormal float between two
  // sections (a signal near silence) is no reason to run the stretch again,
  // only a subnormal double is. The narrowing keeps its flags, so that a
  // subnormal output of a band still shows.
  // (The forms with an all-lanes mask: the plain ones start from an undefined
  // register, which GCC 12 reports as uninitialised.)
  static V Round(V a) {
    return _mm512_maskz_cvt_roundps_pd(0xFF, _mm512_maskz_cvtpd_ps(0xFF, a), _MM_FROUND_NO_EXC);
  }
  // Rounds the lanes of the mask and keeps the others. Merge-masking is free
  // here, so a vector mixing sections that round with sections that do not
  // costs what a uniform one costs: no blend, no branch.
  static constexpr bool MERGE_MASKING = true;
  static V RoundWhere(M m, V a) {
    return _mm512_mask_cvt_roundps_pd(a, m, _mm512_maskz_cvtpd_ps(0xFF, a), _MM_FROUND_NO_EXC);
  }
  static M MaskFromBits(unsigned a_n) { return static_cast<M>(a_n); }
  // A mask read where it is used, in every step, with one instruction: held
  // from step to step, GCC 12 keeps the masks of a wide group on the stack
  // and moves each through a general register (two instructions, and
  // registers the step needs).
  static M MaskLoad(const std::uint8_t& a_r) {
    M m;
    asm("kmovb %1, %0" : "=Yk"(m) : "m"(a_r));
    return m;
  }
  // b where the mask is set, else a.
  static V Select(M m, V a, V b) { return _mm512_mask_mov_pd(a, m, b); }
  static V Flush(V a, M m) {
    M tiny = _mm512_mask_cmp_pd_mask(m, _mm512_abs_pd(a), _mm512_set1_pd(DBL_MIN), _CMP_LT_OQ);
    tiny = _mm512_mask_cmp_pd_mask(tiny, a, _mm512_setzero_pd(), _CMP_NEQ_OQ);
    return _mm512_mask_mov_pd(a, tiny, _mm512_setzero_pd());
  }
  // Whether a <= b, a > b.
  static M LessEqual(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
  static M Greater(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
  // Lanes whose sample index d lies in [0, n).
  static M Active(V d, V n) {
    return _mm512_mask_cmp_pd_mask(_mm512_cmp_pd_mask(d, _mm512_setzero_pd(), _CMP_GE_OQ), d, n, _CMP_LT_OQ);
  }
  // The pair in every quarter, then y moved up by two lanes over it: no index
  // vector, which would take a register.
  static V ShiftIn(V a_y, const double* a_pPair) {
    const __m512 vPair = _mm512_maskz_broadcast_f32x4(0xFFFF, _mm_castpd_ps(_mm_loadu_pd(a_pPair)));
    return _mm512_castsi512_pd(
        _mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(a_y), _mm512_castps_si512(vPair), 6));
  }
};

}  // namespace
}  // namespace Mavix::Chain

#include "engine/chain/ChainKernelImpl.h"

namespace Mavix::Chain {

namespace {
// Nine vectors of four sections, so that the 36 sections of the 2x chain of
// order 4 run as one group: the 32 registers hold each vector's two states
// and the value in flight (27), the last vector's output and the
// temporaries of a step; the coefficients stay memory operands. That fits
// only because the states change places without a move (two steps at a
// time). On a Zen 5 EPYC the 2x chain ran at 0.15 ns per section and
// channel-sample so, against 0.21 as two groups of 18, whose steps of five
// vectors wait on the latency of one section rather than on the multiply
// pipes; 0.135 once only the cascades' four vectors test their flags and
// the input goes in without an index register.
constexpr int k_nVectorsMax = 9;
}

void GroupRunAvx512(const SGroupJob& a_rJob) { _GroupDispatch<TAvx512, k_nVectorsMax>(a_rJob); }
int GroupSectionsMaxAvx512() { return k_nVectorsMax * TAvx512::W / 2; }
static_assert(k_nVectorsMax * TAvx512::W / 2 >= GROUP_SECTIONS_MIN);

}  // namespace Mavix::Chain
