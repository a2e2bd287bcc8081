// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ends the program on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE, removing
// every temporary output file that is still open, so that an interruption
// never leaves a partial file behind, and then dies by the signal with its
// default action (a shell reports 128 + the signal number). The handler does
// only what is safe inside a signal handler: it unlinks the registered paths,
// writes one line to standard error (none for SIGPIPE) and raises the signal
// again.
// Signals that were ignored when the program started stay ignored.

#include <signal.h>

#include <string>

namespace Graviq {

void InterruptWatch();

// A temporary file for the handler to remove; a CToolError when too many are
// open at once. Any thread may register and release.
int InterruptTempRegister(std::string const& a_rszPath);
void InterruptTempRelease(int a_nSlot);

// Holds the watched signals back on this thread while it lives, for steps
// that must not be cut in two (creating and registering a temporary file,
// renaming it and releasing it); a signal that came meanwhile acts at the end.
class CInterruptHold {
 public:
  CInterruptHold();
  ~CInterruptHold();
  CInterruptHold(CInterruptHold const&) = delete;
  CInterruptHold& operator=(CInterruptHold const&) = delete;

 private:
  sigset_t _previous;
};

}  // namespace Graviq
