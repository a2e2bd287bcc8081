// SPDX-License-Identifier: GPL-3.0-or-later
// Where the editor puts a band's column and a fader's value.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <utility>

#include "editor/x11/EditorLayout.h"
#include "engine/params/ParameterModel.h"

namespace {

using Mavix::BAND_COUNT;

double _CentreHz(int a_nBand) { return std::pow(10.0, (a_nBand + 12) / 10.0); }

TEST(EditorLayout, EveryBandCentreSitsOnItsFrequency) {
  namespace Layout = Mavix::EditorLayout;
  for (int b = 0; b < BAND_COUNT; ++b) {
    const double x = Layout::BandColumn(b).x + Layout::COLUMN_WIDTH / 2.0;
    EXPECT_NEAR(Layout::XToFrequency(x) / _CentreHz(b), 1.0, 1e-12) << "band " << b;
    EXPECT_EQ(Layout::TagAt(static_cast<int>(x), static_cast<int>(Layout::ValueToY(0.5))), 2 + b);
  }
}

// A fader shows a stored value where the curve and the engine take it: the
// nearer end beyond 0..1, and NaN at 0 dB, not at the bottom.
TEST(EditorLayout, FadersSitWhereTheEngineTakesTheValue) {
  namespace Layout = Mavix::EditorLayout;
  const std::pair<double, double> aCases[] = {
      {std::nan(""), 0.5}, {-1.0, 0.0}, {7.0, 1.0}, {0.25, 0.25}};
  for (const auto& [fStored, fTaken] : aCases) EXPECT_EQ(Layout::ValueToY(fStored), Layout::ValueToY(fTaken)) << fStored;
}

// A click on one header button must not land on another; the status line
// stays in the graph area, clear of the band labels over it.
TEST(EditorLayout, HeaderButtonsAndStatusLineStandApart) {
  namespace Layout = Mavix::EditorLayout;
  const Layout::SRect aButtons[] = {Layout::AnalyserShowArea(), Layout::PeakHoldArea(), Layout::SizeArea(),
                                    Layout::FitArea()};
  const auto _Inside = [](const Layout::SRect& a_rInner, const Layout::SRect& a_rOuter) {
    return a_rInner.x >= a_rOuter.x && a_rInner.y >= a_rOuter.y && a_rInner.x + a_rInner.w <= a_rOuter.x + a_rOuter.w &&
           a_rInner.y + a_rInner.h <= a_rOuter.y + a_rOuter.h;
  };
  for (size_t i = 0; i < std::size(aButtons); ++i) {
    EXPECT_TRUE(_Inside(aButtons[i], Layout::HeaderArea())) << i;
    for (size_t j = i + 1; j < std::size(aButtons); ++j)
      EXPECT_LE(aButtons[i].x + aButtons[i].w, aButtons[j].x) << i << " and " << j;
  }
  const Layout::SRect status = Layout::StatusArea();
  EXPECT_TRUE(_Inside(status, Layout::GraphArea()));
  EXPECT_GT(status.y, Layout::FADER_BOTTOM + 26) << "below the band labels' baseline";
  EXPECT_EQ(Layout::TagAt(status.x + 1, status.y + 1), 0);
}

}  // namespace
