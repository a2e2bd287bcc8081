// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "engine/params/ParameterTable.h"
#include "foundation/Str.h"

// The pieces of the textual patch that its writer, its reader and the binary
// converters share.
namespace Mavix::TXP {

// The first line without its line end; a state chunk that begins with these
// bytes is a textual patch.
inline constexpr char FORMAT_MARKER[] = "<patch_format>textual</patch_format>";
inline constexpr size_t FORMAT_MARKER_SIZE = sizeof(FORMAT_MARKER) - 1;
inline constexpr char LINE_END[] = "\r\n";

// Lines 1 to 5 (format, format version, title, version, plug-in ID) and the
// patch name line.
StrA HeaderLines(const StrA& a_rszAppTitle, const StrA& a_rszAppVersion, int a_nPluginID,
                 const StrA& a_rszPatchName);

// The header lines of this plug-in's own patches, named "<title> Patch" for a
// preset and "<title> State" for a whole state.
StrA OwnHeaderLines(bool a_bIsPreset);

// One parameter line: the tag with "%d", the value with "%.3f".
StrA ParamLine(int a_nTag, float a_fValue);

// A line for every parameter, in the hosts' order, with the plain value
// a_fnValueOfTag gives for its tag.
template <class FnValueOfTag>
StrA ParamLines(FnValueOfTag a_fnValueOfTag) {
  StrA szLines;
  for (const SParamRow& rRow : PARAM_TABLE) szLines.append(ParamLine(rRow.nTag, a_fnValueOfTag(rRow.nTag)));
  return szLines;
}

// The stretch of a_rszText behind the first a_rszAfter that follows the first
// a_rszBegin, up to the next a_rszEnd; empty when any of the three is missing.
StrA ValueBetween(const StrA& a_rszText, const StrA& a_rszBegin, const StrA& a_rszAfter,
                  const StrA& a_rszEnd);

}  // namespace Mavix::TXP
