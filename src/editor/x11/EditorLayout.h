// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/params/ParameterTable.h"

// Where everything sits in the editor window, and how fader values map to
// pixels. Pure arithmetic: nothing here touches X or cairo.

namespace Mavix::EditorLayout {

struct SRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int a_nX, int a_nY) const { return a_nX >= x && a_nX < x + w && a_nY >= y && a_nY < y + h; }
  bool Empty() const { return w <= 0 || h <= 0; }
};

// The union of two rectangles; an empty one counts as nothing.
SRect Union(const SRect& a_rA, const SRect& a_rB);

inline constexpr int WIDTH = 900;
inline constexpr int HEIGHT = 420;

// The band faders stand in 32 columns; the response curve is drawn behind them
// on a logarithmic frequency axis that puts each band's centre frequency on
// the middle of its column.
inline constexpr int BANDS_X = 52;
inline constexpr int COLUMN_WIDTH = 24;
inline constexpr int FADER_TOP = 58;     // the track's upper end (value 1)
inline constexpr int FADER_BOTTOM = 306;  // its lower end (value 0)
inline constexpr int THUMB_WIDTH = 18;
inline constexpr int THUMB_HEIGHT = 12;
inline constexpr int INPUT_X = 846;

// The areas that are redrawn as a whole when something in them changes.
SRect HeaderArea();      // title and the readout of the last touched parameter
SRect LampArea();        // the overload lamp
SRect GraphArea();       // dB scale, faders, curve and frequency labels
SRect InputArea();       // the input gain fader with its label and value
SRect SwitchArea(int a_nSwitch);  // one of the SWITCH_COUNT switches
// The analyser's buttons in the header: what it shows, and its peak-hold line.
SRect AnalyserShowArea();
SRect PeakHoldArea();
// The editor's size button.
SRect SizeArea();
// The button that fits the bands to a target file.
SRect FitArea();
// The status line under the plot (within the graph area): what the last fit did.
SRect StatusArea();

// Switches from left to right and the tags they show.
// The switches are the parameters that are not faders, in the host's order.
inline constexpr int SWITCH_COUNT = [] {
  int n = 0;
  for (const SParamRow& rRow : PARAM_TABLE) n += !rRow.IsFader();
  return n;
}();
int SwitchTag(int a_nSwitch);
const char* SwitchTitle(int a_nSwitch);

// The column of a band (0..31) and of the input gain.
SRect BandColumn(int a_nBand);
SRect InputColumn();
int ColumnCentreX(const SRect& a_rColumn);

// The thumb's centre for a normalised value (clamped to 0..1), and back.
double ValueToY(double a_fValue);
double YToValue(double a_y);
// The value change of a vertical drag by this many pixels (up is positive).
double DragToValue(double a_dy);

// The frequency under a horizontal pixel position, on the axis described above.
double XToFrequency(double a_x);
double FrequencyToX(double a_fHz);
// The y position of a gain in dB on a scale of +/- a_fRangeDb, clamped to the track.
double DbToY(double a_fDb, double a_fRangeDb);

// The tag under a point of the window: a band, the input gain, a switch; 0 for nothing.
int TagAt(int a_nX, int a_nY);
bool IsFaderTag(int a_nTag);
// The column of a fader tag.
SRect FaderColumn(int a_nTag);

// The short frequency label under band b: "31.5", "1k", "12.5k".
const char* BandAxisLabel(int a_nBand);

}  // namespace Mavix::EditorLayout
