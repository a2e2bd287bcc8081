// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/x11/EditorPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "editor/x11/FrequencyAnalyser.h"
#include "engine/fit/TargetCurve.h"
#include "engine/params/ParamTexts.h"
#include "engine/params/ParameterStore.h"
#include "engine/stages/PathResponse.h"

namespace Mavix::EditorPainter {

namespace {

using EditorLayout::SRect;

struct SColour {
  double r, g, b;
};

// Components run from 0 to 1, as cairo takes them. Opacity is not part of a colour; it is given to
// _Colour with each use.
constexpr SColour k_panel{0.118, 0.133, 0.149};
constexpr SColour k_plot{0.075, 0.086, 0.098};
constexpr SColour k_gridMajor{0.235, 0.259, 0.286};
constexpr SColour k_gridMinor{0.149, 0.165, 0.184};
constexpr SColour k_text{0.851, 0.867, 0.882};
constexpr SColour k_textDim{0.525, 0.561, 0.600};
constexpr SColour k_accent{0.941, 0.627, 0.188};
constexpr SColour k_thumb{0.843, 0.859, 0.875};
constexpr SColour k_track{0.290, 0.318, 0.345};
constexpr SColour k_switchOff{0.184, 0.204, 0.227};
constexpr SColour k_switchOn{0.227, 0.431, 0.647};
constexpr SColour k_bypassOn{0.690, 0.227, 0.208};
constexpr SColour k_lampOn{1.0, 0.227, 0.165};
constexpr SColour k_lampOff{0.263, 0.098, 0.090};
constexpr SColour k_spectrumIn{0.400, 0.478, 0.557};
constexpr SColour k_spectrumOut{0.290, 0.647, 0.655};
constexpr SColour k_target{0.878, 0.894, 0.910};
constexpr SColour k_error{1.0, 0.431, 0.380};

constexpr double k_fPi = std::numbers::pi;

enum class eAlign { Left, Centre, Right };

// The source colour stays set until the next call. _Text relies on that: it takes no colour and
// draws in whichever one was set last.
void _Colour(cairo_t* a_pCairo, const SColour& a_rColour, double a_fAlpha = 1.0) {
  cairo_set_source_rgba(a_pCairo, a_rColour.r, a_rColour.g, a_rColour.b, a_fAlpha);
}

void _Fill(cairo_t* a_pCairo, const SRect& a_rRect, const SColour& a_rColour) {
  _Colour(a_pCairo, a_rColour);
  cairo_rectangle(a_pCairo, a_rRect.x, a_rRect.y, a_rRect.w, a_rRect.h);
  cairo_fill(a_pCairo);
}

// Only builds the path; the caller fills or strokes it. The new sub-path keeps cairo from drawing
// a line from an earlier current point to the first arc. The arcs run clockwise from the top right
// corner, cairo joins them with the straight sides, and closing the path adds the top edge. The
// radius should not exceed half the shorter side.
void _RoundedRect(cairo_t* a_pCairo, double a_x, double a_y, double a_w, double a_h, double a_r) {
  cairo_new_sub_path(a_pCairo);
  cairo_arc(a_pCairo, a_x + a_w - a_r, a_y + a_r, a_r, -k_fPi / 2, 0);
  cairo_arc(a_pCairo, a_x + a_w - a_r, a_y + a_h - a_r, a_r, 0, k_fPi / 2);
  cairo_arc(a_pCairo, a_x + a_r, a_y + a_h - a_r, a_r, k_fPi / 2, k_fPi);
  cairo_arc(a_pCairo, a_x + a_r, a_y + a_r, a_r, k_fPi, 3 * k_fPi / 2);
  cairo_close_path(a_pCairo);
}

// a_y is the baseline, not the top of the text. Alignment goes by the advance width, which
// includes the space around the glyphs. cairo leaves a current point behind the last glyph, so a
// path begun afterwards with a line must first be reset.
void _Text(cairo_t* a_pCairo, double a_x, double a_y, const char* a_szText, double a_fSize, eAlign a_eAlign,
           bool a_bBold = false) {
  cairo_select_font_face(a_pCairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         a_bBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(a_pCairo, a_fSize);
  cairo_text_extents_t extents;
  cairo_text_extents(a_pCairo, a_szText, &extents);
  double x = a_x;
  if (a_eAlign == eAlign::Centre) x -= extents.x_advance / 2.0;
  if (a_eAlign == eAlign::Right) x -= extents.x_advance;
  cairo_move_to(a_pCairo, x, a_y);
  cairo_show_text(a_pCairo, a_szText);
}

// Every area is drawn whole and nothing of it leaks into its neighbours.
void _AreaBegin(cairo_t* a_pCairo, const SRect& a_rArea) {
  // This save is left open: each area painter ends with the matching cairo_restore. Without it the
  // clip would stay, and since clips intersect, the next area would come out empty.
  cairo_save(a_pCairo);
  cairo_rectangle(a_pCairo, a_rArea.x, a_rArea.y, a_rArea.w, a_rArea.h);
  cairo_clip(a_pCairo);
  _Fill(a_pCairo, a_rArea, k_panel);
}

// Takes off trailing padding only. A field of nothing but spaces becomes empty, which HeaderPaint
// uses to leave out the unit.
std::string _Trimmed(const char* a_szField) {
  std::string sz(a_szField);
  while (!sz.empty() && sz.back() == ' ') sz.pop_back();
  return sz;
}

// The dark line across the middle marks the exact value position; it stops 3 pixels short of
// either side so that it stays within the rounded body.
void _ThumbPaint(cairo_t* a_pCairo, double a_fCentreX, double a_fCentreY, double a_fWidth) {
  _RoundedRect(a_pCairo, a_fCentreX - a_fWidth / 2, a_fCentreY - EditorLayout::THUMB_HEIGHT / 2.0, a_fWidth,
               EditorLayout::THUMB_HEIGHT, 2.5);
  _Colour(a_pCairo, k_thumb);
  cairo_fill(a_pCairo);
  _Colour(a_pCairo, k_plot);
  cairo_set_line_width(a_pCairo, 2.0);
  cairo_move_to(a_pCairo, a_fCentreX - a_fWidth / 2 + 3, a_fCentreY);
  cairo_line_to(a_pCairo, a_fCentreX + a_fWidth / 2 - 3, a_fCentreY);
  cairo_stroke(a_pCairo);
}

void _TrackPaint(cairo_t* a_pCairo, double a_fCentreX) {
  _Colour(a_pCairo, k_track);
  cairo_set_line_width(a_pCairo, 2.0);
  cairo_move_to(a_pCairo, a_fCentreX, EditorLayout::FADER_TOP);
  cairo_line_to(a_pCairo, a_fCentreX, EditorLayout::FADER_BOTTOM);
  cairo_stroke(a_pCairo);
}

void _CurvePaint(cairo_t* a_pCairo, const CPathResponse& a_rCurve, double a_fRangeDb) {
  using namespace EditorLayout;
  const double xFirst = BANDS_X;
  // The curve ends just below half the host rate or at the last column's edge, whichever comes
  // first. At 44100 Hz the limit is about 22006 Hz, near x = 818; at 48000 Hz it would lie beyond
  // the plot, so the edge at 820 applies.
  const double xLast = std::min<double>(BANDS_X + BAND_COUNT * COLUMN_WIDTH, FrequencyToX(a_rCurve.HostRate() * 0.499));
  const double yZero = DbToY(0.0, a_fRangeDb);
  // A muted path (input gain 0) is -inf dB; past the plot's edges every value
  // draws the same, and cairo wants finite coordinates.
  const double fLimitDb = 4.0 * a_fRangeDb;
  cairo_new_path(a_pCairo);
  for (double x = xFirst; x <= xLast; x += 1.0) {
    // One point for each pixel column: the column gives a frequency, the response gives its gain,
    // and DbToY holds the result within the track.
    const double fDb = std::clamp(a_rCurve.GainDbAt(XToFrequency(x)), -fLimitDb, fLimitDb);
    cairo_line_to(a_pCairo, x, DbToY(fDb, a_fRangeDb));
  }
  // The open curve is copied before the edges along the zero line are added. The fill needs the
  // closed shape and consumes the path; the stroke must follow the curve alone, or it would also
  // outline the zero line and the two ends.
  cairo_path_t* pCurve = cairo_copy_path(a_pCairo);
  cairo_line_to(a_pCairo, xLast, yZero);
  cairo_line_to(a_pCairo, xFirst, yZero);
  cairo_close_path(a_pCairo);
  _Colour(a_pCairo, k_accent, 0.18);
  cairo_fill(a_pCairo);
  cairo_append_path(a_pCairo, pCurve);
  // The copy belongs to the caller and has to be released here; cairo_append_path does not take it
  // over.
  cairo_path_destroy(pCurve);
  _Colour(a_pCairo, k_accent);
  cairo_set_line_width(a_pCairo, 2.0);
  cairo_set_line_join(a_pCairo, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(a_pCairo);
}

// On the same axes as the curve, and held flat beyond its points as the fit takes it.
void _TargetPaint(cairo_t* a_pCairo, const Fit::CTargetCurve& a_rTarget, double a_fHostRate, double a_fRangeDb) {
  using namespace EditorLayout;
  if (a_rTarget.Empty()) return;
  const double xFirst = BANDS_X;
  const double xLast = std::min<double>(BANDS_X + BAND_COUNT * COLUMN_WIDTH, FrequencyToX(a_fHostRate * 0.499));
  const double fLimitDb = 4.0 * a_fRangeDb;
  // Labels are drawn just before this in GraphPaint and leave a current point; without a fresh
  // path the target would begin with a line from the last label.
  cairo_new_path(a_pCairo);
  for (double x = xFirst; x <= xLast; x += 1.0)
    cairo_line_to(a_pCairo, x, DbToY(std::clamp(a_rTarget.DbAt(XToFrequency(x)), -fLimitDb, fLimitDb), a_fRangeDb));
  static const double s_afDashes[] = {5.0, 4.0};
  // The dash pattern is part of the cairo state, so it is set inside a save and restore; otherwise
  // the curve and tracks drawn next would be dashed too.
  cairo_save(a_pCairo);
  cairo_set_dash(a_pCairo, s_afDashes, 2, 0.0);
  _Colour(a_pCairo, k_target, 0.75);
  cairo_set_line_width(a_pCairo, 1.5);
  cairo_stroke(a_pCairo);
  cairo_restore(a_pCairo);
}

// Cut at the end with an ellipsis when it does not fit.
void _StatusPaint(cairo_t* a_pCairo, const SStatusLine& a_rStatus) {
  if (a_rStatus.szText.empty()) return;
  const SRect area = EditorLayout::StatusArea();
  // Face, weight and size must match what _Text is given at the end, or the measured widths would
  // not be those of the text drawn.
  cairo_select_font_face(a_pCairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(a_pCairo, 10);
  const auto _Width = [&](const std::string& a_rszText) {
    cairo_text_extents_t extents;
    cairo_text_extents(a_pCairo, a_rszText.c_str(), &extents);
    return extents.x_advance;
  };
  const std::string szEllipsis = "\u2026";
  std::string szText = a_rStatus.szText;
  if (_Width(szText) > area.w) {
    // The longest start of whole UTF-8 sequences that fits with the ellipsis.
    std::vector<size_t> vnCuts;
    // A byte of the form 10xxxxxx continues a UTF-8 sequence, so a cut is allowed only before
    // other bytes. In "aéb", four bytes long, the cuts are 1 and 3, never 2, which would split the
    // é.
    for (size_t i = 1; i < szText.size(); ++i)
      if ((static_cast<unsigned char>(szText[i]) & 0xC0) != 0x80) vnCuts.push_back(i);
    size_t nLow = 0, nHigh = vnCuts.size();  // cuts below nLow fit, from nHigh on they do not
    // A binary search, resting on longer starts being wider. With eight cuts of which five fit, it
    // tries 4, 6 and 5 and ends with nLow = 5.
    while (nLow < nHigh) {
      const size_t nMiddle = (nLow + nHigh) / 2;
      if (_Width(szText.substr(0, vnCuts[nMiddle]) + szEllipsis) <= area.w) nLow = nMiddle + 1;
      else nHigh = nMiddle;
    }
    // nLow is now the number of cuts that fit, so the longest one is at nLow - 1. When none fits,
    // the ellipsis stands alone.
    szText = (nLow > 0 ? szText.substr(0, vnCuts[nLow - 1]) : std::string()) + szEllipsis;
  }
  _Colour(a_pCairo, a_rStatus.bError ? k_error : k_textDim);
  _Text(a_pCairo, area.x, area.y + area.h - 4, szText.c_str(), 10, eAlign::Left);
}

// The analyser's level axis: 0 dB (a full-scale sine) at the plot's top.
constexpr double k_fSpectrumFloorDb = -96.0;

// The scale spans the plot, 8 pixels past the track at both ends: 0 dB gives 50, -48 dB gives 182
// and -96 dB gives 314. Levels above 0 dB stay at the top, and silence at minus infinity lands on
// the floor.
double _SpectrumY(double a_fDb) {
  using namespace EditorLayout;
  const double yTop = FADER_TOP - 8, yBottom = FADER_BOTTOM + 8;
  return yTop + std::clamp(a_fDb / k_fSpectrumFloorDb, 0.0, 1.0) * (yBottom - yTop);
}

// One pixel column spans the frequencies from its left to its right edge; the
// highest bin among them stands for it, so no narrow peak falls between columns.
void _SpectrumPath(cairo_t* a_pCairo, const CFrequencyAnalyser& a_rAnalyser, CFrequencyAnalyser::eSignal a_eSignal,
                   bool a_bPeak, double a_xFirst, double a_xLast) {
  // Leaves the finished line as the current path, unstroked, so that the caller decides whether to
  // fill under it first.
  cairo_new_path(a_pCairo);
  for (double x = a_xFirst; x <= a_xLast; x += 1.0) {
    const double fFrom = EditorLayout::XToFrequency(x - 0.5), fTo = EditorLayout::XToFrequency(x + 0.5);
    const double fDb = a_bPeak ? a_rAnalyser.PeakDb(a_eSignal, fFrom, fTo) : a_rAnalyser.LevelDb(a_eSignal, fFrom, fTo);
    cairo_line_to(a_pCairo, x, _SpectrumY(fDb));
  }
}

void _SpectrumPaint(cairo_t* a_pCairo, const SAnalyserView& a_rView, double a_fHostRate) {
  using namespace EditorLayout;
  // Off has to return here: the test in the loop below tells only Both, Input and the rest apart,
  // and would take Off for Output.
  if (!a_rView.pAnalyser || a_rView.eShow == eAnalyserShow::Off) return;
  const double xFirst = BANDS_X;
  // Bins end at half the host rate, so the spectrum stops there or at the plot's right edge.
  const double xLast = std::min<double>(BANDS_X + BAND_COUNT * COLUMN_WIDTH, FrequencyToX(a_fHostRate * 0.5));
  const double yBottom = FADER_BOTTOM + 8;
  struct SShown {
    CFrequencyAnalyser::eSignal eSignal;
    const SColour& rColour;
    bool bFilled;
  };
  // Drawing order: the input comes first, so the output with its translucent fill lies over it.
  const SShown aShown[] = {{CFrequencyAnalyser::INPUT, k_spectrumIn, false},
                           {CFrequencyAnalyser::OUTPUT, k_spectrumOut, true}};
  for (const SShown& shown : aShown) {
    const bool bInput = shown.eSignal == CFrequencyAnalyser::INPUT;
    // Unless both are shown, a signal is skipped when it is not the chosen one. With Input chosen,
    // the output entry compares true with false and is passed over.
    if (a_rView.eShow != eAnalyserShow::Both && (a_rView.eShow == eAnalyserShow::Input) != bInput) continue;
    _SpectrumPath(a_pCairo, *a_rView.pAnalyser, shown.eSignal, false, xFirst, xLast);
    if (shown.bFilled) {
      // The same copy as in _CurvePaint: the closed shape is filled, then only the open line is
      // stroked.
      cairo_path_t* pLine = cairo_copy_path(a_pCairo);
      cairo_line_to(a_pCairo, xLast, yBottom);
      cairo_line_to(a_pCairo, xFirst, yBottom);
      cairo_close_path(a_pCairo);
      _Colour(a_pCairo, shown.rColour, 0.30);
      cairo_fill(a_pCairo);
      cairo_append_path(a_pCairo, pLine);
      cairo_path_destroy(pLine);
    }
    _Colour(a_pCairo, shown.rColour, 0.9);
    cairo_set_line_width(a_pCairo, 1.0);
    cairo_stroke(a_pCairo);
    // The peak line replaces the path just stroked and is drawn fainter and never filled, so it
    // can be told from the live level in the same colour.
    if (a_rView.bPeakHold) {
      _SpectrumPath(a_pCairo, *a_rView.pAnalyser, shown.eSignal, true, xFirst, xLast);
      _Colour(a_pCairo, shown.rColour, 0.6);
      cairo_set_line_width(a_pCairo, 1.0);
      cairo_stroke(a_pCairo);
    }
  }
}

}  // namespace

const char* AnalyserShowText(eAnalyserShow a_eShow) {
  switch (a_eShow) {
    case eAnalyserShow::Off: return "Analyser: off";
    case eAnalyserShow::Input: return "Analyser: input";
    case eAnalyserShow::Output: return "Analyser: output";
    case eAnalyserShow::Both: return "Analyser: both";
  }
  return "";
}

// Indexed by the enumerator's value, so the words must keep the order of eAnalyserShow; a new mode
// needs a word here as well as a case in AnalyserShowText.
const char* AnalyserShowWord(eAnalyserShow a_eShow) {
  static const char* const s_aszWords[] = {"off", "input", "output", "both"};
  return s_aszWords[static_cast<int>(a_eShow)];
}

// Taking the array by reference makes the compiler insist on exactly nine characters, eight and
// the terminator. It is emptied first, so the text is still terminated if nothing gets written.
void DisplayText(const CParameterStore& a_rValues, int a_nTag, char (&a_rszText)[9]) {
  a_rszText[0] = '\0';
  a_rValues.DisplayWrite(a_nTag, a_rszText);
}

// The area painters fill only their own rectangles; the strips around and between the switches get
// their colour from here.
void BackgroundPaint(cairo_t* a_pCairo) {
  _Fill(a_pCairo, {0, 0, EditorLayout::WIDTH, EditorLayout::HEIGHT}, k_panel);
}

void HeaderPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues, int a_nReadoutTag,
                 const SAnalyserView& a_rAnalyser, bool a_bFitBusy) {
  const SRect area = EditorLayout::HeaderArea();
  _AreaBegin(a_pCairo, area);
  _Colour(a_pCairo, k_text);
  _Text(a_pCairo, 16, 29, "Mavix Graviq", 19, eAlign::Left, true);
  _Colour(a_pCairo, k_textDim);
  _Text(a_pCairo, 172, 29, "32-band graphic equaliser", 11, eAlign::Left);
  // The half-pixel inset keeps the rounded outline inside the button's area, and the 3.5 added to
  // the middle lowers the baseline so that the text looks centred vertically.
  const auto _Button = [&](const SRect& a_rArea, const char* a_szText, bool a_bOn) {
    _RoundedRect(a_pCairo, a_rArea.x + 0.5, a_rArea.y + 0.5, a_rArea.w - 1, a_rArea.h - 1, 4);
    _Colour(a_pCairo, a_bOn ? k_switchOn : k_switchOff);
    cairo_fill(a_pCairo);
    _Colour(a_pCairo, k_text);
    _Text(a_pCairo, a_rArea.x + a_rArea.w / 2.0, a_rArea.y + a_rArea.h / 2.0 + 3.5, a_szText, 9.5, eAlign::Centre);
  };
  _Button(EditorLayout::AnalyserShowArea(), AnalyserShowText(a_rAnalyser.eShow),
          a_rAnalyser.eShow != eAnalyserShow::Off);
  _Button(EditorLayout::PeakHoldArea(), "Peak hold", a_rAnalyser.bPeakHold);
  char szSize[32];
  // %g drops trailing zeros: a scale of 1.5 reads "Size 1.5x" and a scale of 2 reads "Size 2x".
  std::snprintf(szSize, sizeof szSize, "Size %gx", a_rAnalyser.fScale);
  _Button(EditorLayout::SizeArea(), szSize, false);
  _Button(EditorLayout::FitArea(), "Fit\u2026", a_bFitBusy);
  // Any tag outside the parameter range means there is no readout, and the names and units are
  // then not looked up.
  if (a_nReadoutTag >= TAG_FIRST && a_nReadoutTag <= TAG_LAST) {
    char szValue[9];
    DisplayText(a_rValues, a_nReadoutTag, szValue);
    std::string szReadout = _Trimmed(ParamName(a_nReadoutTag)) + "   " + szValue;
    const std::string szUnit = _Trimmed(ParamUnit(a_nReadoutTag));
    if (!szUnit.empty()) szReadout += " " + szUnit;
    _Colour(a_pCairo, k_accent);
    // Right-aligned at 750, so a longer readout grows leftwards towards the buttons and keeps
    // clear of the lamp area, which begins at 760.
    _Text(a_pCairo, 750, 29, szReadout.c_str(), 12, eAlign::Right, true);
  }
  cairo_restore(a_pCairo);
}

void LampPaint(cairo_t* a_pCairo, bool a_bOverload) {
  const SRect area = EditorLayout::LampArea();
  _AreaBegin(a_pCairo, area);
  _Colour(a_pCairo, a_bOverload ? k_text : k_textDim);
  // The label ends at x = 866 and the lamp, 14 pixels across, begins at 873, so the label's length
  // never pushes the lamp aside.
  _Text(a_pCairo, area.x + area.w - 34, 27, "OVERLOAD", 10, eAlign::Right, true);
  cairo_arc(a_pCairo, area.x + area.w - 20, 23, 7, 0, 2 * k_fPi);
  _Colour(a_pCairo, a_bOverload ? k_lampOn : k_lampOff);
  cairo_fill(a_pCairo);
  cairo_restore(a_pCairo);
}

// Paints from back to front: spectrum, grid, target, curve, faders with their labels, status line
// and hover text. Each layer may cover the ones before it, so the order of the calls decides what
// stays visible.
void GraphPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues, const CPathResponse& a_rCurve,
                const SAnalyserView& a_rAnalyser, const std::string& a_rszHover, const Fit::CTargetCurve& a_rTarget,
                const SStatusLine& a_rStatus) {
  using namespace EditorLayout;
  const SRect area = GraphArea();
  _AreaBegin(a_pCairo, area);
  const int xRight = BANDS_X + BAND_COUNT * COLUMN_WIDTH;
  // Eight pixels taller than the track at both ends, matching _SpectrumY and the spectrum's fill;
  // changing one means changing all three.
  const SRect plot{BANDS_X, FADER_TOP - 8, xRight - BANDS_X, FADER_BOTTOM - FADER_TOP + 16};
  _Fill(a_pCairo, plot, k_plot);
  _SpectrumPaint(a_pCairo, a_rAnalyser, a_rCurve.HostRate());

  // The dB grid follows Scale: a line every sixth of the range, labelled every half.
  const double fRange = ParamModel::BandRangeDb(a_rValues.Scale());
  cairo_set_line_width(a_pCairo, 1.0);
  // With a range of 12 dB the lines stand 2 dB apart, and those at -12, -6, 0, 6 and 12 are
  // brighter and labelled.
  for (int i = -6; i <= 6; ++i) {
    const double fDb = fRange * i / 6.0;
    // A line one pixel wide is sharp only when centred on a pixel row, hence the rounding and the
    // added half.
    const double y = std::round(DbToY(fDb, fRange)) + 0.5;
    _Colour(a_pCairo, i % 3 == 0 ? k_gridMajor : k_gridMinor);
    cairo_move_to(a_pCairo, BANDS_X, y);
    cairo_line_to(a_pCairo, xRight, y);
    cairo_stroke(a_pCairo);
    if (i % 3 == 0) {
      char szLabel[8];
      // %d writes the minus sign itself, so only positive values need a sign in the format; zero
      // has none.
      std::snprintf(szLabel, sizeof szLabel, i > 0 ? "+%d" : "%d", static_cast<int>(fDb));
      _Colour(a_pCairo, k_textDim);
      _Text(a_pCairo, BANDS_X - 8, y + 3.5, szLabel, 10, eAlign::Right);
    }
  }
  _Colour(a_pCairo, k_textDim);
  _Text(a_pCairo, BANDS_X - 8, FADER_TOP - 14, "dB", 10, eAlign::Right);

  _TargetPaint(a_pCairo, a_rTarget, a_rCurve.HostRate(), fRange);
  _CurvePaint(a_pCairo, a_rCurve, fRange);

  for (int b = 0; b < BAND_COUNT; ++b) {
    const double x = ColumnCentreX(BandColumn(b));
    _TrackPaint(a_pCairo, x);
    _ThumbPaint(a_pCairo, x, ValueToY(a_rValues.BandGain(b)), THUMB_WIDTH);
    _Colour(a_pCairo, k_textDim);
    _Text(a_pCairo, x, FADER_BOTTOM + 26, BandAxisLabel(b), 8.5, eAlign::Centre);
  }
  // Drawn in the dim colour left by the last band label. StatusArea ends 30 pixels before the
  // plot's right edge to leave room for it.
  _Text(a_pCairo, xRight, FADER_BOTTOM + 42, "Hz", 9, eAlign::Right);
  _StatusPaint(a_pCairo, a_rStatus);
  if (!a_rszHover.empty()) {
    // Over everything, in the plot's top right corner.
    cairo_select_font_face(a_pCairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(a_pCairo, 11);
    cairo_text_extents_t extents;
    cairo_text_extents(a_pCairo, a_rszHover.c_str(), &extents);
    // The box grows leftwards with the text: 8 pixels of padding on either side, and its right
    // edge stays 6 pixels inside the plot.
    const double w = extents.x_advance + 16, x = xRight - 6 - w, y = FADER_TOP - 4;
    _RoundedRect(a_pCairo, x, y, w, 20, 4);
    _Colour(a_pCairo, k_panel, 0.92);
    cairo_fill(a_pCairo);
    _Colour(a_pCairo, k_text);
    _Text(a_pCairo, x + 8, y + 14, a_rszHover.c_str(), 11, eAlign::Left, true);
  }
  cairo_restore(a_pCairo);
}

void InputPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues) {
  using namespace EditorLayout;
  _AreaBegin(a_pCairo, InputArea());
  const double x = ColumnCentreX(InputColumn());
  _TrackPaint(a_pCairo, x);
  _Colour(a_pCairo, k_gridMajor);
  cairo_set_line_width(a_pCairo, 1.0);
  // The unity mark reaches 14 pixels to either side while the thumb reaches 13, so its tips still
  // show when the fader stands at unity.
  const double yUnity = std::round(ValueToY(ParamModel::UNITY)) + 0.5;
  cairo_move_to(a_pCairo, x - 14, yUnity);
  cairo_line_to(a_pCairo, x + 14, yUnity);
  cairo_stroke(a_pCairo);
  _ThumbPaint(a_pCairo, x, ValueToY(a_rValues.InputGain()), 26);
  char szValue[9];
  DisplayText(a_rValues, TAG_INPUT_GAIN, szValue);
  _Colour(a_pCairo, k_textDim);
  _Text(a_pCairo, x, FADER_BOTTOM + 26, "Input", 10, eAlign::Centre);
  _Colour(a_pCairo, k_text);
  _Text(a_pCairo, x, FADER_BOTTOM + 42, szValue, 11, eAlign::Centre, true);
  cairo_restore(a_pCairo);
}

// The switch is found by its position: SwitchTag turns the index into the tag that supplies the
// state and the value text, so a table row that is not a fader needs no painting code of its own.
void SwitchPaint(cairo_t* a_pCairo, int a_nSwitch, const CParameterStore& a_rValues) {
  const SRect area = EditorLayout::SwitchArea(a_nSwitch);
  const int nTag = EditorLayout::SwitchTag(a_nSwitch);
  _AreaBegin(a_pCairo, area);
  const bool bOn = a_rValues.Load(nTag, true) != 0.0f;
  // Scale and Oversampling choose between settings; the others turn something on.
  const bool bChoice = nTag == TAG_SCALE || nTag == TAG_OVERSAMPLING;
  // A choice keeps the neutral fill whatever its value, because neither setting means "on"; its
  // value text tells them apart. Bypass has a colour of its own when on.
  const SColour& rFill = bChoice || !bOn ? k_switchOff : (nTag == TAG_BYPASS ? k_bypassOn : k_switchOn);
  _RoundedRect(a_pCairo, area.x + 0.5, area.y + 0.5, area.w - 1, area.h - 1, 5);
  _Colour(a_pCairo, rFill);
  // The path is kept after filling so that the border stroked next follows the same outline.
  cairo_fill_preserve(a_pCairo);
  _Colour(a_pCairo, k_gridMajor);
  cairo_set_line_width(a_pCairo, 1.0);
  cairo_stroke(a_pCairo);
  _Colour(a_pCairo, k_textDim);
  _Text(a_pCairo, area.x + 10, area.y + 15, EditorLayout::SwitchTitle(a_nSwitch), 9.5, eAlign::Left);
  char szValue[9];
  DisplayText(a_rValues, nTag, szValue);
  _Colour(a_pCairo, k_text);
  _Text(a_pCairo, area.x + area.w / 2.0, area.y + 38, szValue, 15, eAlign::Centre, true);
  cairo_restore(a_pCairo);
}

}  // namespace Mavix::EditorPainter
