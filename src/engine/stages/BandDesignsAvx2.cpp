// SPDX-License-Identifier: GPL-3.0-or-later
// The batch designs' arithmetic for AVX2: four bands per vector.
#include <immintrin.h>

#include "engine/stages/BandDesignsKernel.h"

namespace Mavix {
namespace {

struct TAvx2 {
  using V = __m256d;
  static constexpr int W = 4;
  static V Set1(double a_f) { return _mm256_set1_pd(a_f); }
  static V Load(const double* a_p) { return _mm256_load_pd(a_p); }
  static void Store(double* a_p, V a_v) { _mm256_store_pd(a_p, a_v); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm256_div_pd(a, b); }
};

}  // namespace
}  // namespace Mavix

#include "engine/stages/BandDesignsKernelImpl.h"

MAVIX_BAND_LANES_UNIT(TAvx2, Avx2)
