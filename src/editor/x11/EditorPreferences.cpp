// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/x11/EditorPreferences.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Mavix {

namespace {

// Both ends are multiples of a half, so clamping after the rounding still lands on a step.
constexpr double k_fMinScale = 1.0, k_fMaxScale = 4.0;

// Gives 0 for zero, negative, infinite and NaN input, which callers read as no answer. 1.3 doubles
// to 2.6, rounds to 3 and gives 1.5; 0.4 gives 0.5 and is lifted to 1.
double _Stepped(double a_fScale) {
  if (!std::isfinite(a_fScale) || a_fScale <= 0.0) return 0.0;
  return std::clamp(std::round(a_fScale * 2.0) / 2.0, k_fMinScale, k_fMaxScale);
}

double _EnvironmentScale() {
  for (const char* szName : {"GDK_SCALE", "QT_SCALE_FACTOR"})
    if (const char* sz = std::getenv(szName); sz && *sz) {
      // Text that is no number parses as 0 and falls through to the next variable.
      if (const double f = _Stepped(std::strtod(sz, nullptr)); f > 0.0) return f;
    }
  return 0.0;
}

double _XftScale(Display* a_pDisplay) {
  // The resources as the root window holds them now, not as they were when
  // the connection opened.
  Atom resourceManager = XInternAtom(a_pDisplay, "RESOURCE_MANAGER", True);
  if (resourceManager == None) return 0.0;
  Atom type = None;
  int nFormat = 0;
  unsigned long nItems = 0, nAfter = 0;
  unsigned char* pData = nullptr;
  if (XGetWindowProperty(a_pDisplay, DefaultRootWindow(a_pDisplay), resourceManager, 0, 1 << 16, False,
                         XA_STRING, &type, &nFormat, &nItems, &nAfter, &pData) != Success || !pData)
    return 0.0;
  // Xlib ends the data with a zero byte, so it reads as a C string; the stream takes a copy, which
  // lets the next line free it.
  std::istringstream lines(reinterpret_cast<const char*>(pData));
  XFree(pData);
  double fDpi = 0.0;
  for (std::string szLine; std::getline(lines, szLine);) {
    const size_t nColon = szLine.find(':');
    if (nColon == std::string::npos) continue;
    std::string szKey = szLine.substr(0, nColon);
    szKey.erase(std::remove_if(szKey.begin(), szKey.end(), [](char c) { return c == ' ' || c == '\t'; }), szKey.end());
    // The last matching line wins, and strtod skips blanks after the colon.
    if (szKey == "Xft.dpi") fDpi = std::strtod(szLine.c_str() + nColon + 1, nullptr);
  }
  // 144 dpi gives 1.5; without an entry fDpi is still 0 and so is the result.
  return _Stepped(fDpi / 96.0);
}

}  // namespace

std::string EditorPreferencesPath() {
  std::filesystem::path folder;
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME. With neither usable the path is
  // empty: loading gives the defaults and saving does nothing.
  if (const char* sz = std::getenv("XDG_CONFIG_HOME"); sz && *sz == '/') folder = sz;
  else if (const char* szHome = std::getenv("HOME"); szHome && *szHome) folder = std::filesystem::path(szHome) / ".config";
  else return {};
  return (folder / "mavix-graviq" / "editor.conf").string();
}

SEditorPreferences EditorPreferencesLoad() {
  SEditorPreferences preferences;
  const std::string szPath = EditorPreferencesPath();
  if (szPath.empty()) return preferences;
  // A file that does not open ends the loop at once and leaves the defaults.
  std::ifstream file(szPath);
  for (std::string szLine; std::getline(file, szLine);) {
    const size_t nEquals = szLine.find('=');
    if (nEquals == std::string::npos) continue;
    const std::string szKey = szLine.substr(0, nEquals), szValue = szLine.substr(nEquals + 1);
    if (szKey == "scale") {
      preferences.fScale = szValue == "auto" ? 0.0 : _Stepped(std::strtod(szValue.c_str(), nullptr));
    } else if (szKey == "analyser") {
      // The bound matches the four values of the enum; an unknown word matches none and leaves the
      // default.
      for (int i = 0; i < 4; ++i) {
        const auto eShow = static_cast<EditorPainter::eAnalyserShow>(i);
        if (szValue == EditorPainter::AnalyserShowWord(eShow)) preferences.eAnalyserShow = eShow;
      }
    } else if (szKey == "peak_hold") {
      preferences.bPeakHold = szValue != "off";
    }
  }
  return preferences;
}

void EditorPreferencesSave(const SEditorPreferences& a_rPreferences) {
  const std::string szPath = EditorPreferencesPath();
  if (szPath.empty()) return;
  std::error_code error;
  // This overload reports through the code instead of throwing; without the folder the file fails
  // to open and the writes below have no effect.
  std::filesystem::create_directories(std::filesystem::path(szPath).parent_path(), error);
  std::ofstream file(szPath, std::ios::trunc);
  std::ostringstream scale;
  scale << a_rPreferences.fScale;
  file << "scale=" << (a_rPreferences.fScale > 0.0 ? scale.str() : "auto") << "\n"
       << "analyser=" << EditorPainter::AnalyserShowWord(a_rPreferences.eAnalyserShow) << "\n"
       << "peak_hold=" << (a_rPreferences.bPeakHold ? "on" : "off") << "\n";
}

double ScreenScale(Display* a_pDisplay) {
  if (const double f = _EnvironmentScale(); f > 0.0) return f;
  Display* pDisplay = a_pDisplay ? a_pDisplay : XOpenDisplay(nullptr);
  if (!pDisplay) return k_fMinScale;
  const double f = _XftScale(pDisplay);
  // Only a connection opened here is closed; the caller's stays open.
  if (!a_pDisplay) XCloseDisplay(pDisplay);
  return f > 0.0 ? f : k_fMinScale;
}

}  // namespace Mavix
