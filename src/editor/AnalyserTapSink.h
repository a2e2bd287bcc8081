// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Mavix {

class CAnalyserTap;

// A view controller with a spectrum analyser learns where the instance's
// audio path hands out its samples through this interface. The tap outlives
// the controller's use of it: the controller lets go of it when its window
// goes and at DeInit. GUI thread only.
class CAnalyserTapSink {
 public:
  virtual void AnalyserTapSet(CAnalyserTap* a_pTap) = 0;

 protected:
  ~CAnalyserTapSink() = default;
};

}  // namespace Mavix
