// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window tests do on a private X server: host windows, the mouse
// played through XTest, and the pixels a window shows. Each call that sends
// something syncs, so the server has it before the test idles the editor.

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace MavixTest {

struct SPixelRect {
  int x, y, w, h;
};

// False when the server has no XTest extension.
bool XTestAvailable(Display* a_pX);
// A mapped top-level window, as a host would offer its editor.
Window TopLevelCreate(Display* a_pX, int a_nWidth, int a_nHeight);
std::vector<Window> ChildWindows(Display* a_pX, Window a_parent);
// Moves the pointer to a point of the window.
void PointerTo(Display* a_pX, Window a_window, int a_x, int a_y);
void ButtonSend(Display* a_pX, unsigned a_nButton, bool a_bPress);
// The window's pixels in the rectangle, row by row, as 0xRRGGBB; empty when
// the window cannot be read.
std::vector<uint32_t> WindowPixels(Display* a_pX, Window a_window, const SPixelRect& a_rRect);
// Writes what the window shows, from its top left corner, as a PNG file.
bool WindowScreenshotWrite(Display* a_pX, Window a_window, int a_nWidth, int a_nHeight, const char* a_szPath);
// Idles until the condition holds; the bound only keeps a broken editor from hanging the test.
bool IdleUntil(Display* a_pX, const std::function<void()>& a_fnIdle, const std::function<bool()>& a_fnDone);

}  // namespace MavixTest
