// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/ParameterModel.h"

namespace Mavix {

// A fixed 8-character text field as the host sees it: padded with NUL bytes,
// no terminator when all eight characters are used.
struct SParamField {
  char ach[8];
};

// Names and units, ordered by tag (entry tag - 2).
extern const SParamField g_aParamNames[TAG_COUNT];
extern const SParamField g_aParamUnits[TAG_COUNT];

// The whole name of a parameter ("31.5 Hz", "Input Gain"): the host's
// 8-character field cuts some short, formats with room for more use this.
const char* ParamFullName(int a_nTag);
// The parameter's identifier for formats that name parameters by symbol:
// lower case, '_' for spaces and points ("band_31_5hz", "input_gain").
std::string ParamSymbol(int a_nTag);

}  // namespace Mavix
