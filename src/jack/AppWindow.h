// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace Mavix {
class CX11ViewController;
}

namespace Mavix::Jack {

class CStoreEditorHost;

// The program's top-level window: the editor's view controller inside it,
// a status line beneath, the product's name as its title and a class for
// window managers. Its close button ends the program.
class CAppWindow {
 public:
  // Null, and an error text, when there is no display to open a window on.
  static std::unique_ptr<CAppWindow> Open(std::shared_ptr<CStoreEditorHost> a_pHost, std::string& a_rszError);
  ~CAppWindow();
  CAppWindow(const CAppWindow&) = delete;
  CAppWindow& operator=(const CAppWindow&) = delete;

  // The descriptor to wait on for this window's events.
  int EventFd() const { return ConnectionNumber(_pDisplay); }
  // Handles events and lets the view poll and draw; false once the window was closed.
  bool Idle();
  void StatusSet(const std::string& a_rszStatus);
  Window WindowId() const { return _window; }

 private:
  CAppWindow(Display* a_pDisplay, std::shared_ptr<CStoreEditorHost> a_pHost);
  void _Resize(int a_nWidth, int a_nHeight);
  void _StatusDraw();

  Display* _pDisplay;
  std::shared_ptr<CStoreEditorHost> _pHost;
  std::shared_ptr<CX11ViewController> _pView;
  Window _window = 0;
  GC _gc = nullptr;
  Atom _atomDelete = 0;
  int _nEditorWidth = 0;
  int _nEditorHeight = 0;
  std::string _szStatus;
  bool _bClosed = false;
};

}  // namespace Mavix::Jack
