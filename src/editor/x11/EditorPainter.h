#pragma once

#include <cairo.h>

#include "editor/x11/EditorLayout.h"

namespace Mavix {

class CParameterStore;
class CResponseCurve;

// Draws the editor's areas with cairo, each one whole within its rectangle
// (EditorLayout), from the values the editor last read.
namespace EditorPainter {

// The window's ground, gaps between the areas included.
void BackgroundPaint(cairo_t* a_pCairo);
void HeaderPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues, int a_nReadoutTag);
void LampPaint(cairo_t* a_pCairo, bool a_bOverload);
void GraphPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues, const CResponseCurve& a_rCurve);
void InputPaint(cairo_t* a_pCairo, const CParameterStore& a_rValues);
void SwitchPaint(cairo_t* a_pCairo, int a_nSwitch, const CParameterStore& a_rValues);

// The text the host shows for a tag's value (at most 8 characters).
void DisplayText(const CParameterStore& a_rValues, int a_nTag, char (&a_rszText)[9]);

}  // namespace EditorPainter

}  // namespace Mavix
