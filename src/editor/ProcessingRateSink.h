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

// A view controller that draws something depending on the processing rate
// (the response curve) learns the rate through this interface, apart from
// the bridge's messages. The VST editor object feeds it from its instance
// whenever the host gives the editor time; a controller hosted another way
// is fed by its host from what that knows of the rate. GUI thread only.
class CProcessingRateSink {
 public:
  virtual void ProcessingRateSet(const SProcessingRate& a_rRate) = 0;

 protected:
  ~CProcessingRateSink() = default;
};

using ProcessingRateSource = std::function<SProcessingRate()>;

}  // namespace Mavix
