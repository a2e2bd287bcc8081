/*
 * Raises a shared atomic peak to each block's largest magnitude; NaN samples fail the comparison
 * and are skipped.
 */
#include "engine/PeakMeter.h"

#include <cmath>

namespace Mavix {

void CPeakMeter::Process(const float* a_pfSamples, int a_nFrames) {
  float fBlockPeak = 0.0f;
  for (int i = 0; i < a_nFrames; ++i) {
    const float fMagnitude = std::fabs(a_pfSamples[i]);
    if (fMagnitude > fBlockPeak) fBlockPeak = fMagnitude;
  }
  float fPeak = m_fPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads fPeak, so a higher peak stored meanwhile survives.
  while (fBlockPeak > fPeak &&
         !m_fPeak.compare_exchange_weak(fPeak, fBlockPeak, std::memory_order_relaxed)) {
  }
}

}  // namespace Mavix
