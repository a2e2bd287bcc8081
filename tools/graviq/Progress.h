// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A progress bar on standard error, drawn only when that is a terminal and
// the tool is not quiet, at most ten times a second.

#include <chrono>
#include <string>

namespace Graviq {

class CProgress {
 public:
  CProgress(std::string const& a_rszLabel, double a_fTotal, bool a_bQuiet);
  ~CProgress();  // clears the bar
  CProgress(CProgress const&) = delete;
  CProgress& operator=(CProgress const&) = delete;
  void Update(double a_fDone);
  void Clear();  // takes the bar off the line, for other output; the next update draws it again

 private:
  std::string _szLabel;
  double _fTotal;
  bool _bShown;
  bool _bDrawn = false;
  std::chrono::steady_clock::time_point _tLast;
};

}  // namespace Graviq
