// SPDX-License-Identifier: GPL-3.0-or-later
// The batch designs' arithmetic for SSE2: two bands per vector.
#include <emmintrin.h>

#include "engine/stages/BandDesignsKernel.h"

namespace Mavix {
namespace {

struct TSse2 {
  using V = __m128d;
  static constexpr int W = 2;
  static V Set1(double a_f) { return _mm_set1_pd(a_f); }
  static V Load(const double* a_p) { return _mm_load_pd(a_p); }
  static void Store(double* a_p, V a_v) { _mm_store_pd(a_p, a_v); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm_div_pd(a, b); }
};

}  // namespace
}  // namespace Mavix

#include "engine/stages/BandDesignsKernelImpl.h"

MAVIX_BAND_LANES_UNIT(TSse2, Sse2)
