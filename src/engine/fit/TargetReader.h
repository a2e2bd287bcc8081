// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

#include "engine/fit/TargetCurve.h"

namespace Mavix::Fit {

// What a target text fails on: the line (1 for the first, 0 for the text as
// a whole) and what was expected there.
class CTargetError : public std::runtime_error {
 public:
  CTargetError(int a_nLine, const std::string& a_rszMessage);
  int Line() const { return _nLine; }

 private:
  int _nLine;
};

enum class eTargetFormat { Columns, Csv, GraphicEq };

struct STargetRead {
  CTargetCurve curve;
  eTargetFormat eFormat = eTargetFormat::Columns;
  std::string szColumn;  // a CSV's column of dB values, as its header names it
  double fPreampDb = 0.0;  // a GraphicEQ text's Preamp line, already in the curve
};

// Reads a target curve from a text, recognising its format by content:
// - a "GraphicEQ: f dB; f dB; ..." line, alone or within a larger
//   configuration, whose "Preamp: x dB" line is added to the curve;
// - a CSV whose first line is a header: the frequency column is the one
//   named like "frequency" (else the first), the dB column a_rszColumn, else
//   one named like "equalization", else the only other one;
// - otherwise lines of frequency and dB, separated by blanks, commas or
//   semicolons (further columns are ignored).
// "#" starts a comment in the last two. A CTargetError names the line and
// what was expected for anything else, for frequencies that do not rise or
// are not above 0, values that are not finite or beyond +/-200 dB, and
// fewer than two points.
STargetRead TargetRead(const std::string& a_rszText, const std::string& a_rszColumn = "");

}  // namespace Mavix::Fit
