// SPDX-License-Identifier: GPL-3.0-or-later
// The batch designs' arithmetic for AVX-512: eight bands per vector.
#include <immintrin.h>

#include "engine/stages/BandDesignsKernel.h"

namespace Mavix {
namespace {

struct TAvx512 {
  using V = __m512d;
  static constexpr int W = 8;
  static V Set1(double a_f) { return _mm512_set1_pd(a_f); }
  static V Load(const double* a_p) { return _mm512_load_pd(a_p); }
  static void Store(double* a_p, V a_v) { _mm512_store_pd(a_p, a_v); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm512_div_pd(a, b); }
};

}  // namespace
}  // namespace Mavix

#include "engine/stages/BandDesignsKernelImpl.h"

MAVIX_BAND_LANES_UNIT(TAvx512, Avx512)
