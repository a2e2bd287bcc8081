// SPDX-License-Identifier: GPL-3.0-or-later
#include "XTestInput.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <chrono>
#include <thread>

namespace MavixTest {

// Plays the user on an X server and reads back what is shown: motion and button events go in
// through XTest, pixels come out through XGetImage. PointerTo has to come before ButtonSend,
// because a button event carries no position and lands where the pointer stands. IdleUntil then
// gives the code under test its turns until the awaited effect appears.
bool XTestAvailable(Display* a_pX) {
  int nEvent = 0, nError = 0, nMajor = 0, nMinor = 0;
  return XTestQueryExtension(a_pX, &nEvent, &nError, &nMajor, &nMinor);
}

Window TopLevelCreate(Display* a_pX, int a_nWidth, int a_nHeight) {
  const Window window =
      XCreateSimpleWindow(a_pX, DefaultRootWindow(a_pX), 0, 0, static_cast<unsigned>(a_nWidth),
                          static_cast<unsigned>(a_nHeight), 0, 0, WhitePixel(a_pX, DefaultScreen(a_pX)));
  XMapWindow(a_pX, window);
  XSync(a_pX, False);
  return window;
}

std::vector<Window> ChildWindows(Display* a_pX, Window a_parent) {
  Window root = 0, parent = 0;
  Window* pChildren = nullptr;
  unsigned nCount = 0;
  XSync(a_pX, False);
  std::vector<Window> v;
  // Xlib allocates the list and leaves it null for a window without children, hence the check
  // before XFree.
  if (XQueryTree(a_pX, a_parent, &root, &parent, &pChildren, &nCount)) v.assign(pChildren, pChildren + nCount);
  if (pChildren) XFree(pChildren);
  return v;
}

void PointerTo(Display* a_pX, Window a_window, int a_x, int a_y) {
  int xRoot = 0, yRoot = 0;
  Window child = 0;
  // XTest moves the pointer in root coordinates, so the window's own position has to be added
  // first; -1 below means the screen the pointer is on.
  XTranslateCoordinates(a_pX, a_window, DefaultRootWindow(a_pX), a_x, a_y, &xRoot, &yRoot, &child);
  XTestFakeMotionEvent(a_pX, -1, xRoot, yRoot, 0);
  XSync(a_pX, False);
}

void ButtonSend(Display* a_pX, unsigned a_nButton, bool a_bPress) {
  XTestFakeButtonEvent(a_pX, a_nButton, a_bPress, 0);
  XSync(a_pX, False);
}

std::vector<uint32_t> WindowPixels(Display* a_pX, Window a_window, const SPixelRect& a_rRect) {
  XSync(a_pX, False);
  // The window must be viewable and the rectangle lie inside it, otherwise the server answers with
  // a BadMatch error.
  XImage* pImage = XGetImage(a_pX, a_window, a_rRect.x, a_rRect.y, static_cast<unsigned>(a_rRect.w),
                             static_cast<unsigned>(a_rRect.h), AllPlanes, ZPixmap);
  std::vector<uint32_t> v;
  if (!pImage) return v;
  v.reserve(static_cast<size_t>(a_rRect.w) * static_cast<size_t>(a_rRect.h));
  // The mask drops bits above the 24 of colour, so two snapshots compare by colour alone.
  for (int y = 0; y < a_rRect.h; ++y)
    for (int x = 0; x < a_rRect.w; ++x) v.push_back(static_cast<uint32_t>(XGetPixel(pImage, x, y)) & 0xffffffu);
  XDestroyImage(pImage);
  return v;
}

bool WindowScreenshotWrite(Display* a_pX, Window a_window, int a_nWidth, int a_nHeight, const char* a_szPath) {
  const std::vector<uint32_t> v = WindowPixels(a_pX, a_window, {0, 0, a_nWidth, a_nHeight});
  if (v.size() != static_cast<size_t>(a_nWidth) * static_cast<size_t>(a_nHeight)) return false;
  cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a_nWidth, a_nHeight);
  cairo_surface_flush(pSurface);
  unsigned char* pData = cairo_image_surface_get_data(pSurface);
  const int nStride = cairo_image_surface_get_stride(pSurface);
  // Rows are found by the stride in bytes, which may exceed four times the width. Writing to the
  // surface's memory directly needs the flush before and the mark_dirty after.
  for (int y = 0; y < a_nHeight; ++y)
    for (int x = 0; x < a_nWidth; ++x)
      reinterpret_cast<uint32_t*>(pData + y * nStride)[x] = v[static_cast<size_t>(y) * a_nWidth + x];
  cairo_surface_mark_dirty(pSurface);
  const bool bWritten = cairo_surface_write_to_png(pSurface, a_szPath) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pSurface);
  return bWritten;
}

bool IdleUntil(Display* a_pX, const std::function<void()>& a_fnIdle, const std::function<bool()>& a_fnDone) {
  XSync(a_pX, False);
  // The condition is tested after each idle call, so at least one idle runs even if it already
  // holds. 2000 rounds of 2 ms give up after no less than 4 s.
  for (int i = 0; i < 2000; ++i) {
    a_fnIdle();
    if (a_fnDone()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace MavixTest
