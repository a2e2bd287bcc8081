// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/PatchCheck.h"

#include <charconv>
#include <cmath>

#include "patch/TXPFormat.h"
#include "product/ProductConstants.h"
#include "shell/TagTable.h"

namespace Mavix::LV2 {

namespace {

bool _IsParamTag(const StrA& a_rszTag) {
  int nTag = 0;
  const char* pEnd = a_rszTag.data() + a_rszTag.size();
  const auto result = std::from_chars(a_rszTag.data(), pEnd, nTag);
  // The number must take up the whole text: "12x" stops short of the end and an empty text yields
  // an error, so both are refused.
  if (result.ec != std::errc() || result.ptr != pEnd) return false;
  for (const int32_t nKnown : TAG_TABLE)
    if (nKnown == nTag) return true;
  return false;
}

bool _IsNumber(const StrA& a_rszValue) {
  float f = 0.0f;
  const char* pEnd = a_rszValue.data() + a_rszValue.size();
  const auto result = std::from_chars(a_rszValue.data(), pEnd, f);
  // from_chars also reads "inf" and "nan", which the finite test turns away.
  return result.ec == std::errc() && result.ptr == pEnd && std::isfinite(f);
}

}  // namespace

bool PatchIsWellFormed(const StrA& a_rszText) {
  // The marker must stand at the very start; a text shorter than it fails the comparison too.
  if (a_rszText.compare(0, TXP::FORMAT_MARKER_SIZE, TXP::FORMAT_MARKER) != 0) return false;
  if (TXP::ValueBetween(a_rszText, "<plugin_id", ">", "<") != StrA(APP::ID_VST24)) return false;
  for (const StrA& rszLine : _Explode(a_rszText, TXP::LINE_END)) {
    // Lines without a tag pass unchecked, so a patch with no parameter lines at all still counts
    // as well-formed.
    if (rszLine.find("tag=") == StrA::npos) continue;
    if (!_IsParamTag(TXP::ValueBetween(rszLine, "tag=", "\"", "\""))) return false;
    if (!_IsNumber(TXP::ValueBetween(rszLine, "<param ", ">", "</"))) return false;
  }
  return true;
}

}  // namespace Mavix::LV2
