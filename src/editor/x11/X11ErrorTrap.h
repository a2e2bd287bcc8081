// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <X11/Xlib.h>

namespace Mavix {

// Catches the X errors of one display connection for as long as it lives:
// Xlib's default handler would end the host's process over a window the host
// has already destroyed. The handler is global to the process, so the one in
// place before is restored afterwards, and errors of other connections (the
// host's own) are passed on to it. Main thread only; traps may nest.
class CX11ErrorTrap {
 public:
  explicit CX11ErrorTrap(Display* a_pDisplay);
  ~CX11ErrorTrap();
  CX11ErrorTrap(const CX11ErrorTrap&) = delete;
  CX11ErrorTrap& operator=(const CX11ErrorTrap&) = delete;

  // Waits for the server to answer everything sent so far; true when any of
  // it failed since the trap was set.
  bool Failed();

 private:
  static int _Handler(Display* a_pDisplay, XErrorEvent* a_pEvent);

  Display* _pDisplay;
  XErrorHandler _pfnPrevious;
  CX11ErrorTrap* _pOuter;
  bool _bFailed = false;
};

}  // namespace Mavix
