// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the editor's analyser draws and how a test reads a peak off it: what
// a signal adds to the picture of silence is the analyser's, and the column
// where it reaches highest is the peak.

#include <cstdint>
#include <optional>
#include <vector>

#include "XTestInput.h"
#include "editor/x11/EditorLayout.h"
#include "engine/params/ParameterModel.h"

namespace MavixTest {

// The plot behind the faders, a little beyond their travel.
inline SPixelRect AnalyserPlot() {
  namespace Layout = Mavix::EditorLayout;
  return {Layout::BANDS_X, Layout::FADER_TOP - 8, Mavix::BAND_COUNT * Layout::COLUMN_WIDTH,
          Layout::FADER_BOTTOM - Layout::FADER_TOP + 16};
}

// The frequency of the highest pixel the heard plot has that the silent one
// lacks; none when the two are alike or not both of the plot's size.
inline std::optional<double> AnalyserPeakHz(const std::vector<uint32_t>& a_rvSilent,
                                            const std::vector<uint32_t>& a_rvHeard) {
  const SPixelRect plot = AnalyserPlot();
  const auto nPixels = static_cast<size_t>(plot.w * plot.h);
  if (a_rvSilent.size() != nPixels || a_rvHeard.size() != nPixels) return std::nullopt;
  int xPeak = -1, yPeak = plot.h;
  for (int x = 0; x < plot.w; ++x)
    for (int y = 0; y < yPeak; ++y)
      if (a_rvHeard[static_cast<size_t>(y * plot.w + x)] != a_rvSilent[static_cast<size_t>(y * plot.w + x)]) {
        xPeak = x;
        yPeak = y;
        break;
      }
  if (xPeak < 0) return std::nullopt;
  return Mavix::EditorLayout::XToFrequency(plot.x + xPeak);
}

}  // namespace MavixTest
