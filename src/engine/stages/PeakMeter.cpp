// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/PeakMeter.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Mavix {

namespace {

// The magnitude's bit pattern, with infinity and NaN taken as the largest
// finite float: a non-finite sample shows as an overload without leaving NaN
// or infinity in the peak. Non-negative floats order as their bit patterns
// do, so the largest pattern is the largest magnitude.
constexpr uint32_t k_nMagnitudeMask = 0x7FFFFFFFu;
constexpr uint32_t k_nLargestFinite = 0x7F7FFFFFu;

inline uint32_t _MagnitudeBits(float a_f) {
  uint32_t n;
  std::memcpy(&n, &a_f, sizeof n);
  n &= k_nMagnitudeMask;
  return n > k_nLargestFinite ? k_nLargestFinite : n;
}

uint32_t _BlockPeakBits(const float* a_pfSamples, int a_nFrames) {
  uint32_t nPeak = 0;
  int i = 0;
#if defined(__SSE2__)
  // Four running maxima of the magnitudes, taken as floats (non-negative
  // floats order as their patterns do; a NaN never wins a comparison), and a
  // record of NaN seen; the largest finite value stands in for both at the end.
  const __m128 vMagnitude = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(k_nMagnitudeMask)));
  __m128 avPeak[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  __m128 vNan = _mm_setzero_ps();
  for (; i + 16 <= a_nFrames; i += 16) {
    for (int k = 0; k < 4; ++k) {
      const __m128 v = _mm_and_ps(_mm_loadu_ps(a_pfSamples + i + 4 * k), vMagnitude);
      avPeak[k] = _mm_max_ps(avPeak[k], v);
      vNan = _mm_or_ps(vNan, _mm_cmpunord_ps(v, v));
    }
  }
  // The lanes' largest (a NaN that got into a lane is overruled below).
  __m128 vPeak = _mm_max_ps(_mm_max_ps(avPeak[0], avPeak[1]), _mm_max_ps(avPeak[2], avPeak[3]));
  vPeak = _mm_max_ps(vPeak, _mm_movehl_ps(vPeak, vPeak));
  vPeak = _mm_max_ss(vPeak, _mm_shuffle_ps(vPeak, vPeak, 1));
  nPeak = _MagnitudeBits(_mm_cvtss_f32(vPeak));
  if (_mm_movemask_ps(vNan) != 0) nPeak = k_nLargestFinite;
#endif
  for (; i < a_nFrames; ++i) {
    const uint32_t n = _MagnitudeBits(a_pfSamples[i]);
    nPeak = n > nPeak ? n : nPeak;
  }
  return nPeak;
}

}  // namespace

void CPeakMeter::Process(const float* a_pfSamples, int a_nFrames) {
  const uint32_t nBits = _BlockPeakBits(a_pfSamples, a_nFrames);
  float fBlockPeak;
  std::memcpy(&fBlockPeak, &nBits, sizeof fBlockPeak);
  float fPeak = _fPeak.load(std::memory_order_relaxed);
  while (fBlockPeak > fPeak &&
         !_fPeak.compare_exchange_weak(fPeak, fBlockPeak, std::memory_order_relaxed)) {
  }
}

}  // namespace Mavix
