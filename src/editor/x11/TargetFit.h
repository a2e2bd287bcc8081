// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "engine/fit/BandFit.h"
#include "engine/fit/TargetCurve.h"

namespace Mavix {

// Reading a target file and fitting the bands to it, on a thread of its own:
// at 8x with High Quality a fit takes about a tenth of a second, longer than
// a host's GUI thread may stand still. The thread touches nothing but its
// own copies and the outcome, which it hands over by one flag.
class CTargetFit {
 public:
  struct SOutcome {
    std::string szName;   // the file's name, for the status line
    std::string szError;  // why nothing was fitted; empty when the fit succeeded
    Fit::CTargetCurve target;
    Fit::SFitResult result;
  };

  CTargetFit() = default;
  // Waits for a fit in progress.
  ~CTargetFit() { Cancel(); }
  CTargetFit(const CTargetFit&) = delete;
  CTargetFit& operator=(const CTargetFit&) = delete;

  // False while a fit is running, or when no thread could be started.
  bool Start(const std::string& a_rszPath, const Fit::SFitSetup& a_rSetup);
  bool Running() const { return _thread.joinable(); }
  // The outcome once the fit is done, once; nothing while it runs.
  std::optional<SOutcome> Poll();
  // Waits for a fit in progress and drops its outcome.
  void Cancel();

 private:
  std::thread _thread;
  std::atomic<bool> _bDone{false};
  SOutcome _outcome;  // the thread's until _bDone
};

// What the thread runs: the file's text through the target reader and the fit.
CTargetFit::SOutcome TargetFileFit(const std::string& a_rszPath, const Fit::SFitSetup& a_rSetup);

}  // namespace Mavix
