// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/x11/EditorLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/params/ParameterModel.h"
#include "engine/stages/BandFilter.h"

namespace Mavix::EditorLayout {

namespace {

// The header and lamp rows, the graph and the input column share the edges defined here, so the
// four areas tile the top 352 rows without overlap and each can be repainted alone.
constexpr int k_nHeaderBottom = 44;
constexpr int k_nGraphBottom = 352;
constexpr int k_nGraphRight = 832;
constexpr int k_nSwitchTop = 362;
constexpr int k_nSwitchHeight = 48;
constexpr int k_nSwitchLeft = 16;
constexpr int k_nSwitchWidth = 164;
constexpr int k_nSwitchGap = 12;
constexpr int k_nInputWidth = 36;

constexpr double k_fTravel = FADER_BOTTOM - FADER_TOP;

// Filled at compile time in table order. SWITCH_COUNT counts rows with the same IsFader test, so
// the array is filled exactly, with no null entry left and no write past its end.
struct SSwitches {
  const SParamRow* apRow[SWITCH_COUNT];
};
constexpr SSwitches k_switches = [] {
  SSwitches switches{};
  int s = 0;
  for (const SParamRow& rRow : PARAM_TABLE)
    if (!rRow.IsFader()) switches.apRow[s++] = &rRow;
  return switches;
}();

// Indexed by band, so the order must follow the formula in XToFrequency: entry 18 is "1k", and
// band 18 is centred on 1000 Hz.
const char* const k_aszAxisLabels[BAND_COUNT] = {
    "15",   "20",    "25",   "31.5", "40",   "50",  "63",  "80",   "100",   "125", "160",
    "200",  "250",   "315",  "400",  "500",  "630", "800", "1k",   "1.25k", "1.6k", "2k",
    "2.5k", "3.15k", "4k",   "5k",   "6.3k", "8k",  "10k", "12.5k", "16k",  "20k"};

}  // namespace

// The result is the bounding box, so it also covers any gap between the two: {0, 0, 10, 10} with
// {20, 5, 10, 10} gives {0, 0, 30, 15}.
SRect Union(const SRect& a_rA, const SRect& a_rB) {
  if (a_rA.Empty()) return a_rB;
  if (a_rB.Empty()) return a_rA;
  const int x0 = std::min(a_rA.x, a_rB.x);
  const int y0 = std::min(a_rA.y, a_rB.y);
  const int x1 = std::max(a_rA.x + a_rA.w, a_rB.x + a_rB.w);
  const int y1 = std::max(a_rA.y + a_rA.h, a_rB.y + a_rB.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

SRect HeaderArea() { return {0, 0, 760, k_nHeaderBottom}; }
SRect LampArea() { return {760, 0, WIDTH - 760, k_nHeaderBottom}; }
SRect GraphArea() { return {0, k_nHeaderBottom, k_nGraphRight, k_nGraphBottom - k_nHeaderBottom}; }
SRect InputArea() {
  return {k_nGraphRight, k_nHeaderBottom, WIDTH - k_nGraphRight, k_nGraphBottom - k_nHeaderBottom};
}

SRect AnalyserShowArea() { return {336, 12, 96, 22}; }
SRect PeakHoldArea() { return {436, 12, 58, 22}; }
SRect SizeArea() { return {498, 12, 52, 22}; }
SRect FitArea() { return {554, 12, 44, 22}; }
// Left of the frequency axis's "Hz", which stands at the plot's right end.
SRect StatusArea() { return {BANDS_X, FADER_BOTTOM + 32, BAND_COUNT * COLUMN_WIDTH - 30, 14}; }

SRect SwitchArea(int a_nSwitch) {
  return {k_nSwitchLeft + a_nSwitch * (k_nSwitchWidth + k_nSwitchGap), k_nSwitchTop, k_nSwitchWidth,
          k_nSwitchHeight};
}

// The index is not checked here or in SwitchTitle; it must lie in 0..SWITCH_COUNT - 1.
int SwitchTag(int a_nSwitch) { return k_switches.apRow[a_nSwitch]->nTag; }
const char* SwitchTitle(int a_nSwitch) { return k_switches.apRow[a_nSwitch]->szFullName; }

// Reaches one thumb height past the track at both ends, y 46 to 318, so a thumb resting at 0 or 1
// lies wholly inside its column and can still be hit.
SRect BandColumn(int a_nBand) {
  return {BANDS_X + a_nBand * COLUMN_WIDTH, FADER_TOP - THUMB_HEIGHT, COLUMN_WIDTH,
          FADER_BOTTOM - FADER_TOP + 2 * THUMB_HEIGHT};
}

SRect InputColumn() {
  return {INPUT_X, FADER_TOP - THUMB_HEIGHT, k_nInputWidth, FADER_BOTTOM - FADER_TOP + 2 * THUMB_HEIGHT};
}

int ColumnCentreX(const SRect& a_rColumn) { return a_rColumn.x + a_rColumn.w / 2; }

// Pixels grow downwards while values grow upwards: 0 gives 306, 0.5 gives 182 and 1 gives 58.
double ValueToY(double a_fValue) {
  // A stored value outside 0..1 sits at the nearer end, NaN at unity, where
  // the engine and the curve put it.
  const double v = std::isnan(a_fValue) ? ParamModel::UNITY : std::clamp(a_fValue, 0.0, 1.0);
  return FADER_BOTTOM - v * k_fTravel;
}

double YToValue(double a_y) { return std::clamp((FADER_BOTTOM - a_y) / k_fTravel, 0.0, 1.0); }

// A difference, not a position, so it is not clamped: 24.8 pixels give 0.1.
double DragToValue(double a_dy) { return a_dy / k_fTravel; }

// Ten bands make a decade, 240 pixels wide. The half column taken off puts band centres in
// mid-column: x = 496 gives band 18 and 10^3 = 1000 Hz.
double XToFrequency(double a_x) {
  const double fBand = (a_x - BANDS_X) / COLUMN_WIDTH - 0.5;
  return std::pow(10.0, (fBand + 12.0) / 10.0);
}

// The exact inverse of XToFrequency; the frequency must be above zero for the logarithm to be
// finite.
double FrequencyToX(double a_fHz) {
  return BANDS_X + (10.0 * std::log10(a_fHz) - 12.0 + 0.5) * COLUMN_WIDTH;
}

// Zero dB falls at mid-track. With a range of 12, a gain of 6 dB becomes 0.75 and lands at y =
// 120. The range must not be zero.
double DbToY(double a_fDb, double a_fRangeDb) { return ValueToY((a_fDb / a_fRangeDb + 1.0) / 2.0); }

int TagAt(int a_nX, int a_nY) {
  for (int b = 0; b < BAND_COUNT; ++b)
    if (BandColumn(b).Contains(a_nX, a_nY)) return TAG_BAND_FIRST + b;
  if (InputColumn().Contains(a_nX, a_nY)) return TAG_INPUT_GAIN;
  for (int s = 0; s < SWITCH_COUNT; ++s)
    if (SwitchArea(s).Contains(a_nX, a_nY)) return SwitchTag(s);
  return 0;
}

bool IsFaderTag(int a_nTag) { return ParamRowOf(a_nTag) && ParamRowOf(a_nTag)->IsFader(); }

// Expects a tag that IsFaderTag accepts: anything but the input gain is taken for a band without a
// check.
SRect FaderColumn(int a_nTag) {
  return a_nTag == TAG_INPUT_GAIN ? InputColumn() : BandColumn(a_nTag - TAG_BAND_FIRST);
}

const char* BandAxisLabel(int a_nBand) { return k_aszAxisLabels[a_nBand]; }

}  // namespace Mavix::EditorLayout
