// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cairo.h>

#include <string>

#include "editor/x11/EditorLayout.h"

namespace Mavix {

class CParameterStore;
class CPathResponse;
class CFrequencyAnalyser;
namespace Fit {
class CTargetCurve;
}

// Draws the editor's areas with cairo, each one whole within its rectangle
// (EditorLayout), from the values the editor last read.
namespace EditorPainter {

// What the analyser shows; an editor preference, not a parameter.
enum class eAnalyserShow { Off, Input, Output, Both };
struct SAnalyserView {
  const CFrequencyAnalyser* pAnalyser = nullptr;
  eAnalyserShow eShow = eAnalyserShow::Both;
  bool bPeakHold = true;
  double fScale = 1.0;  // shown on the size button
};
const char* AnalyserShowText(eAnalyserShow a_eShow);
// The word the preferences file keeps: off, input, output, both.
const char* AnalyserShowWord(eAnalyserShow a_eShow);

// The line under the plot: what the last fit did, or why it did nothing.
struct SStatusLine {
  std::string szText;
  bool bError = false;
  bool operator==(const SStatusLine&) const = default;
};

// The window's ground, gaps between the areas included.
void BackgroundPaint(cairo_t* a_pCairo);
// The Fit button is lit while its file chooser is open or its fit runs.
void HeaderPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues, int a_nReadoutTag,
                 const SAnalyserView& a_rAnalyser, bool a_bFitBusy);
void LampPaint(cairo_t* a_pCairo, bool a_bOverload);
// The hover text, when there is one, is shown over the plot; a target (none
// when empty) is a dashed line behind the curve.
void GraphPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues, const CPathResponse& a_rCurve,
                const SAnalyserView& a_rAnalyser, const std::string& a_rszHover, const Fit::CTargetCurve& a_rTarget,
                const SStatusLine& a_rStatus);
void InputPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues);
void SwitchPaint(cairo_t* a_pCairo, int a_nSwitch, const CParameterStore& a_rValues);

// The text the host shows for a tag's value (at most 8 characters).
void DisplayText(const CParameterStore& a_rValues, int a_nTag, char (&a_rszText)[9]);

}  // namespace EditorPainter

}  // namespace Mavix
