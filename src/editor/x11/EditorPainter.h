// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cairo.h>

#include <string>

#include "editor/x11/EditorLayout.h"

namespace Mavix {

class CParameterStore;
class CPathResponse;
class CFrequencyAnalyser;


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

// The window's ground, gaps between the areas included.
void BackgroundPaint(cairo_t* a_pCairo);
void HeaderPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues, int a_nReadoutTag,
                 const SAnalyserView& a_rAnalyser);
void LampPaint(cairo_t* a_pCairo, bool a_bOverload);
// The hover text, when there is one, is shown over the plot.
void GraphPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues, const CPathResponse& a_rCurve,
                const SAnalyserView& a_rAnalyser, const std::string& a_rszHover);
void InputPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues);
void SwitchPaint(cairo_t* a_pCairo, int a_nSwitch, const CParameterStore& a_rValues);

// The text the host shows for a tag's value (at most 8 characters).
void DisplayText(const CParameterStore& a_rValues, int a_nTag, char (&a_rszText)[9]);

}  // namespace EditorPainter

}  // namespace Mavix
