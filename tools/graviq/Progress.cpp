// SPDX-License-Identifier: GPL-3.0-or-later
#include "Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace Graviq {

namespace {
// Draws a text progress bar that overwrites its own terminal line, with Clear erasing it only if
// Update has drawn it.
constexpr int kBarWidth = 40;
}

CProgress::CProgress(std::string const& a_rszLabel, double a_fTotal, bool a_bQuiet)
    : _szLabel(a_rszLabel), _fTotal(a_fTotal), _bShown(!a_bQuiet && a_fTotal > 0 && isatty(STDERR_FILENO)),
      _tLast(std::chrono::steady_clock::now()) {}

CProgress::~CProgress() { Clear(); }

void CProgress::Clear() {
  if (_bDrawn) std::fprintf(stderr, "\r\033[K");
  _bDrawn = false;
}

void CProgress::Update(double a_fDone) {
  if (!_bShown) return;
  const auto tNow = std::chrono::steady_clock::now();
  // _tLast starts at construction, so a job that ends within 100 ms never shows a bar.
  if (tNow - _tLast < std::chrono::milliseconds(100)) return;
  _tLast = tNow;
  const double fShare = std::clamp(a_fDone / _fTotal, 0.0, 1.0);
  // Rounds down: a share of 0.33 fills 13 of the 40 places, and only a share of 1 fills them all.
  const int nFull = static_cast<int>(fShare * kBarWidth);
  std::string szBar(static_cast<size_t>(nFull), '#');
  szBar.resize(kBarWidth, '.');
  std::fprintf(stderr, "\r%s [%s] %3d%%", _szLabel.c_str(), szBar.c_str(), static_cast<int>(fShare * 100.0));
  std::fflush(stderr);
  _bDrawn = true;
}

}  // namespace Graviq
