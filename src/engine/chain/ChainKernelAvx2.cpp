// SPDX-License-Identifier: GPL-3.0-or-later
// The group kernel for AVX2: two sections of both channels per vector.
#include <cfloat>

#include <immintrin.h>

#include "engine/chain/ChainKernel.h"

namespace Mavix::Chain {
namespace {

struct TAvx2 {
  using V = __m256d;
  using M = __m256d;
  static constexpr int W = 4;

  static V Zero() { return _mm256_setzero_pd(); }
  static V Set1(double a_f) { return _mm256_set1_pd(a_f); }
  static V Load(const double* a_p) { return _mm256_load_pd(a_p); }
  static void Store(double* a_p, V a_v) { _mm256_store_pd(a_p, a_v); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Round(V a) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(a)); }
  static constexpr bool MERGE_MASKING = false;
  static M MaskFromBits(unsigned a_n) {
    return _mm256_castsi256_pd(_mm256_set_epi64x((a_n & 8) ? -1 : 0, (a_n & 4) ? -1 : 0, (a_n & 2) ? -1 : 0,
                                                 (a_n & 1) ? -1 : 0));
  }
  static V Select(M m, V a, V b) { return _mm256_blendv_pd(a, b, m); }
  static V Flush(V a, M m) {
    const V magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), a);
    const V tiny = _mm256_and_pd(_mm256_and_pd(m, _mm256_cmp_pd(magnitude, _mm256_set1_pd(DBL_MIN), _CMP_LT_OQ)),
                                 _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_NEQ_OQ));
    return _mm256_andnot_pd(tiny, a);
  }
  // Whether a <= b, a > b.
  static M LessEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
  static M Greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static M Active(V d, V n) {
    return _mm256_and_pd(_mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_GE_OQ), _mm256_cmp_pd(d, n, _CMP_LT_OQ));
  }
  static V ShiftIn(V a_y, const double* a_pPair) {
    return _mm256_permute2f128_pd(a_y, _mm256_castpd128_pd256(_mm_loadu_pd(a_pPair)), 0x02);
  }
};

}  // namespace
}  // namespace Mavix::Chain

#include "engine/chain/ChainKernelImpl.h"

namespace Mavix::Chain {

namespace {
// Five vectors: the 16 registers hold each vector's two states and the value
// in flight (15), so that nothing spills within a step.
constexpr int k_nVectorsMax = 5;
}

void GroupRunAvx2(const SGroupJob& a_rJob) { _GroupDispatch<TAvx2, k_nVectorsMax>(a_rJob); }
int GroupSectionsMaxAvx2() { return k_nVectorsMax * TAvx2::W / 2; }
static_assert(k_nVectorsMax * TAvx2::W / 2 >= GROUP_SECTIONS_MIN);

}  // namespace Mavix::Chain
