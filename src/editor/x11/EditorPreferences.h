// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "editor/x11/EditorPainter.h"

namespace Mavix {

// The editor's own settings, kept per user rather than per instance: they are
// no parameters, so hosts neither automate nor save them. A small text file,
// mavix-graviq/editor.conf in the XDG configuration folder.
struct SEditorPreferences {
  double fScale = 0.0;  // 0: follow the screen
  EditorPainter::eAnalyserShow eAnalyserShow = EditorPainter::eAnalyserShow::Both;
  bool bPeakHold = true;
};

std::string EditorPreferencesPath();
// Missing or unreadable entries keep their defaults.
SEditorPreferences EditorPreferencesLoad();
void EditorPreferencesSave(const SEditorPreferences& a_rPreferences);

// The scale the screen asks for: GDK_SCALE or QT_SCALE_FACTOR when set, else
// the X resources' Xft.dpi over 96, in steps of a half, from 1 to 4. Opens a
// connection of its own when given none; 1 without a display.
double ScreenScale(Display* a_pDisplay);

}  // namespace Mavix
