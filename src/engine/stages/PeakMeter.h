// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

namespace Mavix {

// The largest absolute output sample of one channel since the last reset.
// The audio thread raises it once per block; other threads take and reset it
// with one atomic exchange, so no raise is lost between the read and the reset.
class CPeakMeter {
 public:
  void Process(const float* a_pfSamples, int a_nFrames);
  float Peak() const { return _fPeak.load(std::memory_order_relaxed); }
  float Take() { return _fPeak.exchange(0.0f, std::memory_order_relaxed); }

 private:
  std::atomic<float> _fPeak{0.0f};
};

}  // namespace Mavix
