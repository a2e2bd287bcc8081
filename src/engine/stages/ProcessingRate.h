// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace Mavix {

// The rate at which the audio path runs: the host's sample rate and the
// oversampling factor.
struct SProcessingRate {
  float fHostRate = 44100.0f;
  int nFactor = 1;

  bool operator==(const SProcessingRate&) const = default;
};

using ProcessingRateSource = std::function<SProcessingRate()>;

}  // namespace Mavix
