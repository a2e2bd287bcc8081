// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/params/ParameterTable.h"

// A parameter's names and unit by tag, from its row; "" for a tag that names
// no parameter.
namespace Mavix {

// The host's 8-character field ("Input Ga", "Low Cut " with its blank).
constexpr const char* ParamName(int a_nTag) { return ParamRowOf(a_nTag) ? ParamRowOf(a_nTag)->szName : ""; }
constexpr const char* ParamUnit(int a_nTag) { return ParamRowOf(a_nTag) ? ParamRowOf(a_nTag)->szUnit : ""; }
// The whole name ("31.5 Hz", "Input Gain"), for formats with room for more.
constexpr const char* ParamFullName(int a_nTag) {
  return ParamRowOf(a_nTag) ? ParamRowOf(a_nTag)->szFullName : "";
}
// The identifier for formats that name parameters by symbol ("band_31_5hz").
constexpr const char* ParamSymbol(int a_nTag) { return ParamRowOf(a_nTag) ? ParamRowOf(a_nTag)->szSymbol : ""; }

}  // namespace Mavix
