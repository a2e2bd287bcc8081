// SPDX-License-Identifier: GPL-3.0-or-later
#include "Plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "OutputFile.h"
#include "ParamModel.h"
#include "Response.h"
#include "ToolError.h"

namespace Graviq {

namespace {

// Draws frequency responses and band settings with cairo and writes the picture as PNG or SVG,
// chosen by the target's extension. PlotWrite creates the surface, _Draw fixes the dB range,
// builds one CLayout and passes it to the helpers, which paint in order on a shared cairo context,
// later ones on top. Colour, font, dash and line width stay set on that context, so a helper sets
// what it needs or restores what it changed. The bytes reach the COutputFile through
// _WriteToOutput, and it is committed only after cairo reports success.
constexpr double kLowestHz = 10.0;

struct SColour {
  double r, g, b;
};
// Major grid lines are drawn without antialiasing in exactly this grey, so a
// reader of the picture can find the decades.
constexpr SColour kMajorGrid{150 / 255.0, 150 / 255.0, 150 / 255.0};
constexpr SColour kMinorGrid{225 / 255.0, 225 / 255.0, 225 / 255.0};
constexpr SColour kCurve{200 / 255.0, 40 / 255.0, 25 / 255.0};
constexpr SColour kRightCurve{235 / 255.0, 150 / 255.0, 30 / 255.0};
constexpr SColour kBand{40 / 255.0, 90 / 255.0, 200 / 255.0};
constexpr SColour kText{0.1, 0.1, 0.1};
// Indexed directly by SPlotLine::nColour, which must therefore be 0, 1 or 2.
constexpr SColour kLineColours[] = {kCurve, kRightCurve, {0.35, 0.35, 0.35}};

enum class eKind { Png, Svg };

// A measured response brings its own rate, which takes precedence over the plot's; half of it is
// the right edge of the frequency axis.
double _Rate(SPlot const& a_rPlot) { return a_rPlot.pResponse ? a_rPlot.pResponse->fRate : a_rPlot.fRate; }

// The curve's dB at a frequency: the response's channel, or a line.
using DbOfHz = std::function<double(double)>;

// Compares the extension in lower case, so "eq.PNG" is a PNG. Any other extension, or none, is a
// misuse error.
eKind _Kind(std::string const& a_rszTarget) {
  const std::string szExtension = TextCanonical(std::filesystem::path(a_rszTarget).extension().string());
  if (szExtension == ".png") return eKind::Png;
  if (szExtension == ".svg") return eKind::Svg;
  throw MisuseError("the picture " + a_rszTarget + " must end in .png or .svg");
}

void _Colour(cairo_t* a_pCairo, SColour const& a_rColour) {
  cairo_set_source_rgb(a_pCairo, a_rColour.r, a_rColour.g, a_rColour.b);
}

// Maps frequency (logarithmic) and dB (linear) to pixels. The rate must exceed 20 Hz, so that the
// axis has a positive length above kLowestHz.
class CLayout {
 public:
  CLayout(SPlot const& a_rPlot, double a_fTopDb) : _fTopDb(a_fTopDb) {
    // Fixed margins in pixels: the top one holds title, caption, legend and the upright band
    // labels, the left and bottom ones the axis labels. A picture 900 wide has its plot from 64 to
    // 876.
    _fLeft = 64.0;
    _fRight = a_rPlot.nWidth - 24.0;
    _fTop = 100.0;
    _fBottom = a_rPlot.nHeight - 50.0;
    _fLogLow = std::log10(kLowestHz);
    _fLogHigh = std::log10(_Rate(a_rPlot) / 2.0);
  }
  // At 48 kHz and a width of 900, 1 kHz lies 2 of 3.38 decades along the axis, at about pixel 544.
  double X(double a_fHz) const {
    return _fLeft + (std::log10(a_fHz) - _fLogLow) / (_fLogHigh - _fLogLow) * (_fRight - _fLeft);
  }
  // The inverse of X, by which _DrawCurve finds the frequency for a pixel; the two must change
  // together.
  double Hz(double a_fX) const {
    return std::pow(10.0, _fLogLow + (a_fX - _fLeft) / (_fRight - _fLeft) * (_fLogHigh - _fLogLow));
  }
  // The axis is symmetric, with 0 dB in the middle and y growing downwards. With a top of 18 dB
  // and a height of 600, +6 dB lies at 100 + 12/36 * 450 = 250.
  double Y(double a_fDb) const { return _fTop + (_fTopDb - a_fDb) / (2.0 * _fTopDb) * (_fBottom - _fTop); }
  // Pixel centres, so that 1-pixel lines stay crisp.
  static double Crisp(double a_f) { return std::floor(a_f) + 0.5; }
  double Left() const { return _fLeft; }
  double Right() const { return _fRight; }
  double Top() const { return _fTop; }
  double Bottom() const { return _fBottom; }
  double TopDb() const { return _fTopDb; }

 private:
  double _fTopDb, _fLeft, _fRight, _fTop, _fBottom, _fLogLow, _fLogHigh;
};


// a_fY is the baseline. a_fAlignX is the share of the text's width lying left of a_fX: 0 starts
// there, 0.5 centres, 1 ends there. The width is measured in the current font, so the size must be
// set before the call.
void _TextAt(cairo_t* a_pCairo, std::string const& a_rszText, double a_fX, double a_fY, double a_fAlignX) {
  cairo_text_extents_t extents;
  cairo_text_extents(a_pCairo, a_rszText.c_str(), &extents);
  cairo_move_to(a_pCairo, a_fX - a_fAlignX * extents.x_advance, a_fY);
  cairo_show_text(a_pCairo, a_rszText.c_str());
}

// Frame, grid and axis labels.
void _DrawAxes(cairo_t* a_pCairo, CLayout const& a_rLayout, double a_fNyquist, double a_fStepDb) {
  cairo_set_antialias(a_pCairo, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(a_pCairo, 1.0);
  for (double fDecade = 10.0; fDecade < a_fNyquist; fDecade *= 10.0) {
    for (int nMultiple = 1; nMultiple <= 9; ++nMultiple) {
      const double fHz = fDecade * nMultiple;
      // The line at 10 Hz would coincide with the left edge of the frame, and multiples in the
      // last decade can pass the Nyquist frequency: at 48 kHz, 20 kHz is drawn and 30 kHz is not.
      if (fHz <= kLowestHz || fHz >= a_fNyquist) continue;
      const double fX = CLayout::Crisp(a_rLayout.X(fHz));
      _Colour(a_pCairo, nMultiple == 1 ? kMajorGrid : kMinorGrid);
      cairo_move_to(a_pCairo, fX, a_rLayout.Top());
      cairo_line_to(a_pCairo, fX, a_rLayout.Bottom());
      cairo_stroke(a_pCairo);
    }
  }
  // The small margin keeps the top line when repeated addition overshoots slightly. The step must
  // be positive or the loop would not end; 6 dB with a top of 18 dB gives seven lines.
  for (double fDb = -a_rLayout.TopDb(); fDb <= a_rLayout.TopDb() + 1e-9; fDb += a_fStepDb) {
    const double fY = CLayout::Crisp(a_rLayout.Y(fDb));
    _Colour(a_pCairo, std::fabs(fDb) < 1e-9 ? kMajorGrid : kMinorGrid);
    cairo_move_to(a_pCairo, a_rLayout.Left(), fY);
    cairo_line_to(a_pCairo, a_rLayout.Right(), fY);
    cairo_stroke(a_pCairo);
  }
  _Colour(a_pCairo, kText);
  // Taking the size from the floored edges puts the right and bottom sides on pixel centres too,
  // like the grid lines.
  cairo_rectangle(a_pCairo, CLayout::Crisp(a_rLayout.Left()), CLayout::Crisp(a_rLayout.Top()),
                  std::floor(a_rLayout.Right()) - std::floor(a_rLayout.Left()),
                  std::floor(a_rLayout.Bottom()) - std::floor(a_rLayout.Top()));
  cairo_stroke(a_pCairo);
  // Text and curves need smoothing again; the setting would otherwise last for the rest of the
  // drawing.
  cairo_set_antialias(a_pCairo, CAIRO_ANTIALIAS_DEFAULT);

  cairo_set_font_size(a_pCairo, 11.0);
  for (double fDecade = 10.0; fDecade < a_fNyquist; fDecade *= 10.0)
    for (int nMultiple : {1, 2, 5})
      if (fDecade * nMultiple < a_fNyquist)
        _TextAt(a_pCairo, FrequencyLabel(fDecade * nMultiple), a_rLayout.X(fDecade * nMultiple), a_rLayout.Bottom() + 16, 0.5);
  _TextAt(a_pCairo, "Hz", a_rLayout.Right(), a_rLayout.Bottom() + 34, 1.0);
  for (double fDb = -a_rLayout.TopDb(); fDb <= a_rLayout.TopDb() + 1e-9; fDb += a_fStepDb) {
    char szText[16];
    // Summed steps may miss zero by a rounding remainder, which %g would print as something like
    // 1e-15, so a value that close is replaced by 0.
    std::snprintf(szText, sizeof szText, fDb > 0.0 ? "%+g" : "%g", std::fabs(fDb) < 1e-9 ? 0.0 : fDb);
    _TextAt(a_pCairo, szText, a_rLayout.Left() - 8, a_rLayout.Y(fDb) + 4, 1.0);
  }
  _TextAt(a_pCairo, "dB", a_rLayout.Left() - 8, a_rLayout.Top() - 6, 1.0);
}

void _DrawBands(cairo_t* a_pCairo, CLayout const& a_rLayout, std::vector<SBandMark> const& a_rvMarks) {
  _Colour(a_pCairo, kBand);
  cairo_set_line_width(a_pCairo, 1.5);
  cairo_set_font_size(a_pCairo, 10.0);
  double fLastLabelX = -1e9;
  for (SBandMark const& rMark : a_rvMarks) {
    const double fX = a_rLayout.X(rMark.fHz);
    // A band beyond the axis, such as one above the Nyquist frequency, gets no ticks, dot or
    // label.
    if (fX < a_rLayout.Left() || fX > a_rLayout.Right()) continue;
    cairo_move_to(a_pCairo, fX, a_rLayout.Top());
    cairo_line_to(a_pCairo, fX, a_rLayout.Top() + 7);
    cairo_move_to(a_pCairo, fX, a_rLayout.Bottom());
    cairo_line_to(a_pCairo, fX, a_rLayout.Bottom() - 7);
    cairo_stroke(a_pCairo);
    if (rMark.bHasGain) {
      // A gain outside the dB range puts the dot on the frame's edge rather than among the labels.
      const double fY = std::clamp(a_rLayout.Y(rMark.fGainDb), a_rLayout.Top(), a_rLayout.Bottom());
      cairo_arc(a_pCairo, fX, fY, 3.0, 0.0, 2.0 * M_PI);
      cairo_fill(a_pCairo);
    }
    // Labels stand upright above the plot, read from bottom to top; skip one
    // that would touch its neighbour in a narrow picture.
    if (fX - fLastLabelX < 12.0) continue;
    // Moves on only when a label is drawn: of marks at 100, 108 and 115 pixels, the second loses
    // its label and the third keeps it. This relies on marks in rising frequency; one to the left
    // of the last label would go unlabelled.
    fLastLabelX = fX;
    cairo_save(a_pCairo);
    // After the quarter turn the letters extend to the left of the baseline, so the shift of 3.5
    // pixels roughly centres them on the mark.
    cairo_move_to(a_pCairo, fX + 3.5, a_rLayout.Top() - 4);
    cairo_rotate(a_pCairo, -M_PI / 2.0);
    cairo_show_text(a_pCairo, rMark.szLabel.c_str());
    cairo_restore(a_pCairo);
  }
}

// A dash count of 0 makes lines solid again. The pattern stays on the context until it is changed
// or restored.
void _Dashes(cairo_t* a_pCairo, bool a_bDashed) {
  static const double s_afDash[] = {7.0, 4.0};
  cairo_set_dash(a_pCairo, s_afDash, a_bDashed ? 2 : 0, 0.0);
}

// The legend's entries from the right: the band dots, then the curves.
void _DrawLegend(cairo_t* a_pCairo, CLayout const& a_rLayout, SPlot const& a_rPlot) {
  cairo_set_font_size(a_pCairo, 11.0);
  std::vector<SPlotLine> vEntries = a_rPlot.vLines;
  // The measured curve has no function of its own here; that is fine because the legend reads only
  // label, colour and dashes.
  if (a_rPlot.pResponse) vEntries.insert(vEntries.begin(), SPlotLine{nullptr, "measured", 0, false});
  const double fY = 24.0;
  double fX = a_rLayout.Right() - 140.0;
  _Colour(a_pCairo, kBand);
  cairo_arc(a_pCairo, fX, fY - 4, 3.0, 0.0, 2.0 * M_PI);
  cairo_fill(a_pCairo);
  _Colour(a_pCairo, kText);
  _TextAt(a_pCairo, "band setting", fX + 8, fY, 0.0);
  // Going backwards while moving left leaves the entries in their original order from left to
  // right.
  for (auto it = vEntries.rbegin(); it != vEntries.rend(); ++it) {
    cairo_text_extents_t extents;
    cairo_text_extents(a_pCairo, it->szLabel.c_str(), &extents);
    // Room for a line sample of 22 pixels, a gap of 6, the text and 20 pixels before the next
    // entry. A label 60 pixels wide thus moves the position 108 to the left.
    fX -= 28.0 + extents.x_advance + 20.0;
    _Colour(a_pCairo, kLineColours[it->nColour]);
    cairo_set_line_width(a_pCairo, 2.0);
    _Dashes(a_pCairo, it->bDashed);
    cairo_move_to(a_pCairo, fX, fY - 4);
    cairo_line_to(a_pCairo, fX + 22, fY - 4);
    cairo_stroke(a_pCairo);
    _Dashes(a_pCairo, false);
    _Colour(a_pCairo, kText);
    _TextAt(a_pCairo, it->szLabel, fX + 28, fY, 0.0);
  }
}

void _DrawCurve(cairo_t* a_pCairo, CLayout const& a_rLayout, DbOfHz const& a_rfnDb, SColour const& a_rColour,
                bool a_bDashed) {
  cairo_save(a_pCairo);
  cairo_rectangle(a_pCairo, a_rLayout.Left(), a_rLayout.Top(), a_rLayout.Right() - a_rLayout.Left(),
                  a_rLayout.Bottom() - a_rLayout.Top());
  // Keeps the curve inside the frame. The clip can only be shrunk, not widened, so the save and
  // restore around it are what free the later drawing from it.
  cairo_clip(a_pCairo);
  _Colour(a_pCairo, a_rColour);
  _Dashes(a_pCairo, a_bDashed);
  cairo_set_line_width(a_pCairo, 2.0);
  cairo_set_line_join(a_pCairo, CAIRO_LINE_JOIN_ROUND);
  // Far enough below the frame that a steep roll-off leaves the picture cleanly.
  const double fFloorDb = -3.0 * a_rLayout.TopDb();
  bool bFirst = true;
  // Steps along pixels rather than frequencies, which samples the logarithmic axis evenly, two
  // points to a pixel.
  for (double fX = a_rLayout.Left(); fX <= a_rLayout.Right(); fX += 0.5) {
    // The floor always lies one plot height below the frame, and it turns a level of minus
    // infinity into a finite coordinate.
    const double fDb = std::max(a_rfnDb(a_rLayout.Hz(fX)), fFloorDb);
    if (bFirst)
      cairo_move_to(a_pCairo, fX, a_rLayout.Y(fDb));
    else
      cairo_line_to(a_pCairo, fX, a_rLayout.Y(fDb));
    bFirst = false;
  }
  cairo_stroke(a_pCairo);
  cairo_restore(a_pCairo);
}

void _Draw(cairo_t* a_pCairo, SPlot const& a_rPlot) {
  SResponse const* pResponse = a_rPlot.pResponse;
  const double fNyquist = _Rate(a_rPlot) / 2.0;
  std::vector<DbOfHz> vfnCurves;
  if (pResponse) {
    // Left must come first and right second, ahead of the lines, because the drawing below picks
    // them by index.
    vfnCurves.push_back([pResponse](double a_fHz) { return pResponse->DbAt(a_fHz, 0); });
    vfnCurves.push_back([pResponse](double a_fHz) { return pResponse->DbAt(a_fHz, 1); });
  }
  for (SPlotLine const& rLine : a_rPlot.vLines) vfnCurves.push_back(rLine.fnDb);
  // The dB axis: half again the band range, grown in whole grid steps when
  // the curve goes higher (neighbouring boosts add up), at most four times it.
  const double fStepDb = a_rPlot.fScaleDb / 2.0;
  double fTopDb = 1.5 * a_rPlot.fScaleDb, fPeakDb = -1e9, fWidestGap = 0.0;
  // Steps of one percent look for the highest point of all curves and the largest difference
  // between the channels. The gap stays 0 without a response, and then the right channel's entry
  // is not touched.
  for (double fHz = kLowestHz; fHz < fNyquist; fHz *= 1.01) {
    for (DbOfHz const& rfnDb : vfnCurves) fPeakDb = std::max(fPeakDb, rfnDb(fHz));
    if (pResponse) fWidestGap = std::max(fWidestGap, std::fabs(pResponse->DbAt(fHz, 0) - pResponse->DbAt(fHz, 1)));
  }
  // With a scale of 12 dB the step is 6 and the top 18; a peak of 20 dB raises it to 24, and one
  // of 60 dB stops at 48. All of these are whole steps, so a grid line falls on 0 dB. Deep cuts do
  // not widen the axis; they are clipped.
  if (fPeakDb > fTopDb) fTopDb = std::min(std::ceil(fPeakDb / fStepDb) * fStepDb, 4.0 * a_rPlot.fScaleDb);
  const CLayout layout(a_rPlot, fTopDb);

  // A new image surface is black and an SVG has no background, so both are painted white first.
  cairo_set_source_rgb(a_pCairo, 1.0, 1.0, 1.0);
  cairo_paint(a_pCairo);
  cairo_select_font_face(a_pCairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(a_pCairo, 15.0);
  _Colour(a_pCairo, kText);
  _TextAt(a_pCairo, a_rPlot.szTitle, layout.Left(), 24, 0.0);
  cairo_select_font_face(a_pCairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(a_pCairo, 11.0);
  _TextAt(a_pCairo, a_rPlot.szCaption, layout.Left(), 44, 0.0);

  _DrawLegend(a_pCairo, layout, a_rPlot);
  _DrawAxes(a_pCairo, layout, fNyquist, fStepDb);
  _DrawBands(a_pCairo, layout, a_rPlot.vMarks);
  // The right channel only where it differs audibly from the left.
  if (fWidestGap > 0.05) _DrawCurve(a_pCairo, layout, vfnCurves[1], kRightCurve, false);
  // Drawn after the right channel, so the left one covers it where they coincide.
  if (pResponse) _DrawCurve(a_pCairo, layout, vfnCurves[0], kCurve, false);
  // The lines in reverse, so that the first is on top.
  for (auto it = a_rPlot.vLines.rbegin(); it != a_rPlot.vLines.rend(); ++it)
    _DrawCurve(a_pCairo, layout, it->fnDb, kLineColours[it->nColour], it->bDashed);
}

// Called from cairo's C code, which an exception must not cross. A CToolError becomes a status
// instead, and PlotWrite turns that into a CToolError again, with cairo's text in place of the
// original message.
cairo_status_t _WriteToOutput(void* a_pClosure, unsigned char const* a_pData, unsigned int a_cbSize) {
  try {
    static_cast<COutputFile*>(a_pClosure)->Write(a_pData, a_cbSize);
    return CAIRO_STATUS_SUCCESS;
  } catch (CToolError const&) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

}  // namespace

void PlotCheckTarget(std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs) {
  // Called for its exception alone, so that a wrong extension is reported before any picture is
  // drawn.
  _Kind(a_rszTarget);
  OutputCheck(a_rszTarget, a_rvszInputs);
}

void PlotWrite(SPlot const& a_rPlot, std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs) {
  const eKind eTargetKind = _Kind(a_rszTarget);
  // Must be declared before the surface and outlive it: the SVG surface keeps the address of
  // output and writes to it when finished.
  COutputFile output(a_rszTarget, a_rvszInputs);
  cairo_surface_t* pSurface =
      eTargetKind == eKind::Png
          ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, a_rPlot.nWidth, a_rPlot.nHeight)
          : cairo_svg_surface_create_for_stream(_WriteToOutput, &output, a_rPlot.nWidth, a_rPlot.nHeight);
  cairo_t* pCairo = cairo_create(pSurface);
  _Draw(pCairo, a_rPlot);
  cairo_destroy(pCairo);
  cairo_status_t eStatus = CAIRO_STATUS_SUCCESS;
  if (eTargetKind == eKind::Png) {
    cairo_surface_flush(pSurface);
    // The image exists only in memory until now; encoding it here sends the first bytes to the
    // output.
    eStatus = cairo_surface_write_to_png_stream(pSurface, _WriteToOutput, &output);
  } else {
    cairo_surface_finish(pSurface);  // the SVG surface writes its document now
    // Read only after finishing, since a failed write of the SVG shows up there, and before the
    // surface is destroyed.
    eStatus = cairo_surface_status(pSurface);
  }
  cairo_surface_destroy(pSurface);
  // Throwing before Commit leaves an existing target file as it was, and the destructor of output
  // removes the temporary file. The surface is already released by then.
  if (eStatus != CAIRO_STATUS_SUCCESS)
    throw CToolError("cannot write " + a_rszTarget + ": " + cairo_status_to_string(eStatus));
  output.Commit();
}

// Gives 31.5 as "31.5", 1000 as "1k" and 12500 as "12.5k"; %g drops trailing zeros and keeps six
// significant digits.
std::string FrequencyLabel(double a_fHz) {
  char szText[32];
  if (a_fHz >= 1000.0)
    std::snprintf(szText, sizeof szText, "%gk", a_fHz / 1000.0);
  else
    std::snprintf(szText, sizeof szText, "%g", a_fHz);
  return szText;
}

}  // namespace Graviq
