// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack/AppWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "editor/x11/X11ViewController.h"
#include "jack/StoreEditorHost.h"
#include "product/ProductConstants.h"

namespace Mavix::Jack {

namespace {

// Puts the editor's view into a fixed-size X11 window with a status strip below it. Open connects
// to the display and builds the object; the constructor creates the window, attaches the view and
// reports failure by leaving _window at 0. After that the caller's loop drives everything through
// Idle, which handles this connection's events and then gives the view its turn. Size changes
// arrive from the host object through a handler that leads to _Resize.
constexpr int k_nStatusHeight = 20;
constexpr char k_szClassName[] = "mavix-graviq";
constexpr char k_szClass[] = "MavixGraviq";

}  // namespace

std::unique_ptr<CAppWindow> CAppWindow::Open(std::shared_ptr<CStoreEditorHost> a_pHost, std::string& a_rszError) {
  Display* pDisplay = XOpenDisplay(nullptr);
  if (!pDisplay) {
    const char* szDisplay = std::getenv("DISPLAY");
    a_rszError = szDisplay && *szDisplay ? std::string("cannot open the display ") + szDisplay
                                         : std::string("cannot open a window: DISPLAY is not set");
    a_rszError += "; run with --no-gui to equalise without a window";
    return nullptr;
  }
  std::unique_ptr<CAppWindow> pWindow(new CAppWindow(pDisplay, std::move(a_pHost)));
  // Returning here destroys the object, which closes the display.
  if (!pWindow->_window) {
    a_rszError = "cannot open the editor in a window";
    return nullptr;
  }
  return pWindow;
}

CAppWindow::CAppWindow(Display* a_pDisplay, std::shared_ptr<CStoreEditorHost> a_pHost)
    : _pDisplay(a_pDisplay), _pHost(std::move(a_pHost)), _pView(std::make_shared<CX11ViewController>()) {
  // The view needs its host before it is asked for its size, from which the window is created.
  _pView->HostInit(_pHost);
  _nEditorWidth = _pView->Width();
  _nEditorHeight = _pView->Height();
  const int nScreen = DefaultScreen(_pDisplay);
  _window = XCreateSimpleWindow(_pDisplay, RootWindow(_pDisplay, nScreen), 0, 0, static_cast<unsigned>(_nEditorWidth),
                                static_cast<unsigned>(_nEditorHeight + k_nStatusHeight), 0,
                                BlackPixel(_pDisplay, nScreen), BlackPixel(_pDisplay, nScreen));
  XSelectInput(_pDisplay, _window, ExposureMask | StructureNotifyMask);

  XTextProperty name{};
  char* szTitle = const_cast<char*>(APP::TITLE);
  XStringListToTextProperty(&szTitle, 1, &name);
  XSetWMName(_pDisplay, _window, &name);
  XSetWMIconName(_pDisplay, _window, &name);
  XFree(name.value);
  const Atom atomUtf8 = XInternAtom(_pDisplay, "UTF8_STRING", False);
  for (const char* szAtom : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
    XChangeProperty(_pDisplay, _window, XInternAtom(_pDisplay, szAtom, False), atomUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(APP::TITLE), static_cast<int>(std::strlen(APP::TITLE)));
  XClassHint classHint{const_cast<char*>(k_szClassName), const_cast<char*>(k_szClass)};
  XSetClassHint(_pDisplay, _window, &classHint);
  // Registering this protocol makes the window manager send a message when the user closes the
  // window, instead of cutting the connection; Idle looks for it.
  _atomDelete = XInternAtom(_pDisplay, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(_pDisplay, _window, &_atomDelete, 1);
  _Resize(_nEditorWidth, _nEditorHeight);

  _gc = XCreateGC(_pDisplay, _window, 0, nullptr);
  XSetForeground(_pDisplay, _gc, WhitePixel(_pDisplay, nScreen));
  XMapWindow(_pDisplay, _window);
  // The view opens a connection of its own: the window must exist on the server first.
  XSync(_pDisplay, False);
  if (!_pView->ParentAttach(reinterpret_cast<void*>(static_cast<uintptr_t>(_window)))) {
    // Everything made so far is undone here, and the zero _window and empty _pView tell the
    // destructor to close only the display.
    _pView->DeInit();
    _pView.reset();
    XFreeGC(_pDisplay, _gc);
    XDestroyWindow(_pDisplay, _window);
    _window = 0;
    return;
  }
  _pHost->ResizeHandlerSet([this](int a_nWidth, int a_nHeight) { _Resize(a_nWidth, a_nHeight); });
  // The handler was not yet set while the view attached, so its size is taken over once more.
  _Resize(_pView->Width(), _pView->Height());
}

CAppWindow::~CAppWindow() {
  // The handler captures this object, while the shared host may live on, so it is removed first.
  if (_pHost) _pHost->ResizeHandlerSet(nullptr);
  if (_pView) {
    // The view sits inside _window and must leave it before the window is destroyed.
    _pView->ParentDetach();
    _pView->DeInit();
  }
  if (_window) {
    XFreeGC(_pDisplay, _gc);
    XDestroyWindow(_pDisplay, _window);
  }
  XCloseDisplay(_pDisplay);
}

// The editor's size is its own (its scale): the window is fixed at it.
void CAppWindow::_Resize(int a_nWidth, int a_nHeight) {
  _nEditorWidth = a_nWidth;
  _nEditorHeight = a_nHeight;
  const int nHeight = a_nHeight + k_nStatusHeight;
  XSizeHints* pHints = XAllocSizeHints();
  // Equal minimum and maximum sizes keep the user from resizing: an editor 400 high gives a window
  // fixed at 420.
  pHints->flags = PMinSize | PMaxSize;
  pHints->min_width = pHints->max_width = a_nWidth;
  pHints->min_height = pHints->max_height = nHeight;
  XSetWMNormalHints(_pDisplay, _window, pHints);
  XFree(pHints);
  XResizeWindow(_pDisplay, _window, static_cast<unsigned>(a_nWidth), static_cast<unsigned>(nHeight));
  XFlush(_pDisplay);
}

void CAppWindow::StatusSet(const std::string& a_rszStatus) {
  if (a_rszStatus == _szStatus) return;
  _szStatus = a_rszStatus;
  _StatusDraw();
}

void CAppWindow::_StatusDraw() {
  // Only the strip below the editor is cleared; the text baseline lies 6 pixels above its lower
  // edge, at 414 for an editor 400 high.
  XClearArea(_pDisplay, _window, 0, _nEditorHeight, static_cast<unsigned>(_nEditorWidth), k_nStatusHeight, False);
  XDrawString(_pDisplay, _window, _gc, 6, _nEditorHeight + k_nStatusHeight - 6, _szStatus.c_str(),
              static_cast<int>(_szStatus.size()));
  XFlush(_pDisplay);
}

bool CAppWindow::Idle() {
  // Xlib may already have read events into its own queue, where they no longer make the descriptor
  // readable, so the queue is emptied before the caller waits again.
  while (XPending(_pDisplay) > 0) {
    XEvent event;
    XNextEvent(_pDisplay, &event);
    if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == _atomDelete) _bClosed = true;
    // A count above 0 announces further expose events; one redraw after the last is enough.
    if (event.type == Expose && event.xexpose.count == 0) _StatusDraw();
    if (event.type == DestroyNotify && event.xdestroywindow.window == _window) _bClosed = true;
  }
  if (_pView && !_bClosed) _pView->Idle();
  return !_bClosed;
}

}  // namespace Mavix::Jack
