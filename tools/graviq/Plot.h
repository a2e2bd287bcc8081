// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Draws a measured response, or curves given as functions, with cairo:
// logarithmic frequency axis from 10 Hz to the Nyquist frequency, a dB axis
// fitting the band range, the grid, the band positions marked and labelled,
// and the curves.

#include <functional>
#include <string>
#include <vector>

namespace Graviq {

struct SResponse;

struct SBandMark {
  double fHz = 0.0;
  std::string szLabel;
  bool bHasGain = false;
  double fGainDb = 0.0;  // the band's setting, drawn as a dot
};

// A curve given by a function of the frequency, with its legend entry.
struct SPlotLine {
  std::function<double(double)> fnDb;
  std::string szLabel;
  int nColour = 0;  // 0 the response's red, 1 orange, 2 grey
  bool bDashed = false;
};

struct SPlot {
  SResponse const* pResponse = nullptr;
  // Drawn instead of the response when there is none, at fRate.
  std::vector<SPlotLine> vLines;
  double fRate = 48000.0;
  std::vector<SBandMark> vMarks;
  double fScaleDb = 0.0;  // a band's range: 6 for +/-6 dB
  std::string szTitle, szCaption;
  int nWidth = 1200, nHeight = 600;
};

// Refuses (misuse error) a target that is neither .png nor .svg, or that
// OutputCheck refuses.
// A frequency as the axis writes it: "63", "1.25k".
std::string FrequencyLabel(double a_fHz);

void PlotCheckTarget(std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs);

// Writes PNG or SVG by the target's extension, whole or not at all.
void PlotWrite(SPlot const& a_rPlot, std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs);

}  // namespace Graviq
