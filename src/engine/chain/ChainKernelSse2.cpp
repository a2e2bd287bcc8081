// SPDX-License-Identifier: GPL-3.0-or-later
// The group kernel for SSE2, which every x86-64 processor has: one section of
// both channels per vector.
#include <cfloat>

#include <emmintrin.h>

#include "engine/chain/ChainKernel.h"

namespace Mavix::Chain {
namespace {

struct TSse2 {
  using V = __m128d;
  using M = __m128d;
  static constexpr int W = 2;

  static V Zero() { return _mm_setzero_pd(); }
  static V Set1(double a_f) { return _mm_set1_pd(a_f); }
  static V Load(const double* a_p) { return _mm_load_pd(a_p); }
  static void Store(double* a_p, V a_v) { _mm_store_pd(a_p, a_v); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Round(V a) { return _mm_cvtps_pd(_mm_cvtpd_ps(a)); }
  static constexpr bool MERGE_MASKING = false;
  static M MaskFromBits(unsigned a_n) {
    return _mm_castsi128_pd(_mm_set_epi64x((a_n & 2) ? -1 : 0, (a_n & 1) ? -1 : 0));
  }
  static V Select(M m, V a, V b) { return _mm_or_pd(_mm_and_pd(m, b), _mm_andnot_pd(m, a)); }
  static V Flush(V a, M m) {
    const V magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), a);
    const V tiny = _mm_and_pd(_mm_and_pd(m, _mm_cmplt_pd(magnitude, _mm_set1_pd(DBL_MIN))),
                              _mm_cmpneq_pd(a, _mm_setzero_pd()));
    return _mm_andnot_pd(tiny, a);
  }
  // Whether a <= b, a > b.
  static M LessEqual(V a, V b) { return _mm_cmple_pd(a, b); }
  static M Greater(V a, V b) { return _mm_cmpgt_pd(a, b); }
  static M Active(V d, V n) { return _mm_and_pd(_mm_cmpge_pd(d, _mm_setzero_pd()), _mm_cmplt_pd(d, n)); }
  static V ShiftIn(V, const double* a_pPair) { return _mm_loadu_pd(a_pPair); }
};

}  // namespace
}  // namespace Mavix::Chain

#include "engine/chain/ChainKernelImpl.h"

namespace Mavix::Chain {

namespace {
// Five vectors of one section: as for AVX2, 16 registers hold each vector's
// two states and the value in flight (15).
constexpr int k_nVectorsMax = 5;
}

void GroupRunSse2(const SGroupJob& a_rJob) { _GroupDispatch<TSse2, k_nVectorsMax>(a_rJob); }
int GroupSectionsMaxSse2() { return k_nVectorsMax * TSse2::W / 2; }
static_assert(k_nVectorsMax * TSse2::W / 2 >= GROUP_SECTIONS_MIN);

}  // namespace Mavix::Chain
