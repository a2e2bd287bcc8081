// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/chain/SamplePairs.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Mavix::Chain {

// Three loops share k and take four, two and then one frame at a time: seven frames go as 4 + 2 +
// 1. Without SSE2 the last loop does them all. a_pfPairs needs room for 2 * a_nFactor * a_nFrames
// doubles.
void PairsUpsample(const float* a_pfLeft, const float* a_pfRight, int a_nFrames, float a_fGain, int a_nFactor,
                   double* a_pfPairs) {
  // At factor 1 the loops write each pair themselves, so clearing would be wasted. At factor 4,
  // two frames span 16 doubles, and only 0, 1, 8 and 9 receive samples.
  if (a_nFactor != 1) std::fill(a_pfPairs, a_pfPairs + 2 * a_nFactor * a_nFrames, 0.0);
  const float fFactor = static_cast<float>(a_nFactor);
  int k = 0;
#if defined(__SSE2__)
  const __m128 vGain = _mm_set1_ps(a_fGain);
  const __m128 vFactor = _mm_set1_ps(fFactor);
  for (; k + 4 <= a_nFrames; k += 4) {
    const __m128 vLeft = _mm_loadu_ps(a_pfLeft + k), vRight = _mm_loadu_ps(a_pfRight + k);
    __m128 vLow = _mm_unpacklo_ps(vLeft, vRight);   // l0 r0 l1 r1
    __m128 vHigh = _mm_unpackhi_ps(vLeft, vRight);  // l2 r2 l3 r3
    // Gain and factor stay two single precision products, each with its own rounding; multiplying
    // once by their product could give other bits. A gain of exactly 1 is skipped.
    if (a_fGain != 1.0f) vLow = _mm_mul_ps(vLow, vGain), vHigh = _mm_mul_ps(vHigh, vGain);
    if (a_nFactor != 1) vLow = _mm_mul_ps(vLow, vFactor), vHigh = _mm_mul_ps(vHigh, vFactor);
    _mm_storeu_pd(a_pfPairs + 2 * k * a_nFactor, _mm_cvtps_pd(vLow));
    // _mm_cvtps_pd converts only the two lower floats, so the upper pair is moved down first. With
    // k = 4 and factor 2 this is frame 5, stored from double 20 on.
    _mm_storeu_pd(a_pfPairs + 2 * (k + 1) * a_nFactor, _mm_cvtps_pd(_mm_movehl_ps(vLow, vLow)));
    _mm_storeu_pd(a_pfPairs + 2 * (k + 2) * a_nFactor, _mm_cvtps_pd(vHigh));
    _mm_storeu_pd(a_pfPairs + 2 * (k + 3) * a_nFactor, _mm_cvtps_pd(_mm_movehl_ps(vHigh, vHigh)));
  }
  for (; k + 2 <= a_nFrames; k += 2) {
    // Loads exactly eight bytes, that is two floats, so nothing beyond the last frame is read. The
    // double type only carries the bits; no conversion takes place.
    const __m128 vLeft = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(a_pfLeft + k)));
    const __m128 vRight = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(a_pfRight + k)));
    __m128 v = _mm_unpacklo_ps(vLeft, vRight);  // l0 r0 l1 r1
    if (a_fGain != 1.0f) v = _mm_mul_ps(v, vGain);
    if (a_nFactor != 1) v = _mm_mul_ps(v, vFactor);
    _mm_storeu_pd(a_pfPairs + 2 * k * a_nFactor, _mm_cvtps_pd(v));
    _mm_storeu_pd(a_pfPairs + 2 * (k + 1) * a_nFactor, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
  }
#endif
  // Repeats the vector loops' products in the same order and precision, so that a sample's value
  // does not depend on which loop its frame falls into.
  for (; k < a_nFrames; ++k) {
    float fLeft = a_pfLeft[k], fRight = a_pfRight[k];
    if (a_fGain != 1.0f) fLeft *= a_fGain, fRight *= a_fGain;
    if (a_nFactor != 1) fLeft *= fFactor, fRight *= fFactor;
    a_pfPairs[2 * k * a_nFactor] = fLeft;
    a_pfPairs[2 * k * a_nFactor + 1] = fRight;
  }
}

// Picks one pair out of a_nFactor and never reads those between, so any band limiting must already
// have happened in the sections. The loops split the frames as in PairsUpsample.
void PairsDownsample(const double* a_pfPairs, int a_nFactor, int a_nFrames, float* a_pfLeft, float* a_pfRight) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 4 <= a_nFrames; k += 4) {
    const __m128 v0 = _mm_cvtpd_ps(_mm_loadu_pd(a_pfPairs + 2 * k * a_nFactor));        // l0 r0 . .
    const __m128 v1 = _mm_cvtpd_ps(_mm_loadu_pd(a_pfPairs + 2 * (k + 1) * a_nFactor));  // l1 r1 . .
    const __m128 v2 = _mm_cvtpd_ps(_mm_loadu_pd(a_pfPairs + 2 * (k + 2) * a_nFactor));  // l2 r2 . .
    const __m128 v3 = _mm_cvtpd_ps(_mm_loadu_pd(a_pfPairs + 2 * (k + 3) * a_nFactor));  // l3 r3 . .
    const __m128 vLow = _mm_unpacklo_ps(v0, v1);                                        // l0 l1 r0 r1
    const __m128 vHigh = _mm_unpacklo_ps(v2, v3);                                       // l2 l3 r2 r3
    _mm_storeu_ps(a_pfLeft + k, _mm_movelh_ps(vLow, vHigh));
    // _mm_movehl_ps puts the upper half of its second operand first, hence the swapped order: r0
    // r1 from vLow, then r2 r3 from vHigh.
    _mm_storeu_ps(a_pfRight + k, _mm_movehl_ps(vHigh, vLow));
  }
  for (; k + 2 <= a_nFrames; k += 2) {
    const __m128 v0 = _mm_cvtpd_ps(_mm_loadu_pd(a_pfPairs + 2 * k * a_nFactor));        // l0 r0 . .
    const __m128 v1 = _mm_cvtpd_ps(_mm_loadu_pd(a_pfPairs + 2 * (k + 1) * a_nFactor));  // l1 r1 . .
    const __m128 v = _mm_unpacklo_ps(v0, v1);                                         // l0 l1 r0 r1
    // Stores just two floats per channel; a full vector store would write past the frames asked
    // for.
    _mm_store_sd(reinterpret_cast<double*>(a_pfLeft + k), _mm_castps_pd(v));
    _mm_store_sd(reinterpret_cast<double*>(a_pfRight + k), _mm_castps_pd(_mm_movehl_ps(v, v)));
  }
#endif
  for (; k < a_nFrames; ++k) {
    a_pfLeft[k] = static_cast<float>(a_pfPairs[2 * k * a_nFactor]);
    a_pfRight[k] = static_cast<float>(a_pfPairs[2 * k * a_nFactor + 1]);
  }
}

}  // namespace Mavix::Chain
