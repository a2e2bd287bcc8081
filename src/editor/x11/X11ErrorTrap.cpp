// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/x11/X11ErrorTrap.h"

namespace Mavix {

namespace {

CX11ErrorTrap* s_pActiveTrap = nullptr;

}  // namespace

CX11ErrorTrap::CX11ErrorTrap(Display* a_pDisplay)
    : _pDisplay(a_pDisplay), _pfnPrevious(nullptr), _pOuter(s_pActiveTrap) {
  // Errors still in flight from before belong to whoever sent them.
  XSync(_pDisplay, False);
  _pfnPrevious = XSetErrorHandler(&CX11ErrorTrap::_Handler);
  s_pActiveTrap = this;
}

CX11ErrorTrap::~CX11ErrorTrap() {
  XSync(_pDisplay, False);
  s_pActiveTrap = _pOuter;
  XSetErrorHandler(_pfnPrevious);
}

bool CX11ErrorTrap::Failed() {
  XSync(_pDisplay, False);
  return _bFailed;
}

int CX11ErrorTrap::_Handler(Display* a_pDisplay, XErrorEvent* a_pEvent) {
  for (CX11ErrorTrap* pTrap = s_pActiveTrap; pTrap; pTrap = pTrap->_pOuter) {
    if (pTrap->_pDisplay == a_pDisplay) {
      pTrap->_bFailed = true;
      return 0;
    }
  }
  // Not ours: the handler that was there before ours decides (the outermost
  // trap holds the one that was there before any trap).
  CX11ErrorTrap* pOutermost = s_pActiveTrap;
  while (pOutermost && pOutermost->_pOuter) pOutermost = pOutermost->_pOuter;
  if (pOutermost && pOutermost->_pfnPrevious) return pOutermost->_pfnPrevious(a_pDisplay, a_pEvent);
  return 0;
}

}  // namespace Mavix
