// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/TXPReader.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/params/ParameterModel.h"
#include "patch/TXPFormat.h"
#include "product/ProductConstants.h"

namespace Mavix::TXP {

namespace {

// The strict rules read the whole text as a number, with nothing around it.
bool _IsModelTag(const StrA& a_rszTag) {
  int nTag = 0;
  const char* pEnd = a_rszTag.data() + a_rszTag.size();
  const auto result = std::from_chars(a_rszTag.data(), pEnd, nTag);
  return result.ec == std::errc() && result.ptr == pEnd && IsParamTag(nTag);
}

bool _IsFiniteNumber(const StrA& a_rszValue) {
  float f = 0.0f;
  const char* pEnd = a_rszValue.data() + a_rszValue.size();
  const auto result = std::from_chars(a_rszValue.data(), pEnd, f);
  return result.ec == std::errc() && result.ptr == pEnd && std::isfinite(f);
}

// The lenient rules read the number the text begins with; a value text that
// is not valid UTF-8 is as unreadable as any other.
SParamLine _ParamLine(int a_nTag, const StrA& a_rszValue) {
  SParamLine line;
  line.nTag = a_nTag;
  try {
    line.bReadable = _ToFloatRead(a_rszValue.ToW(eCodePage::UTF8), line.fValue);
  } catch (const std::range_error&) {
    line.bReadable = false;
  }
  return line;
}

}  // namespace

SPatchReading PatchRead(const StrA& a_rszText, eStrictness a_eStrictness) {
  SPatchReading reading;
  reading.bFormatLine = a_rszText.compare(0, FORMAT_MARKER_SIZE, FORMAT_MARKER) == 0;
  reading.bOurPluginID = ValueBetween(a_rszText, "<plugin_id", ">", "<") == StrA(APP::ID_VST24);
  bool bLinesWellFormed = true;
  for (const StrA& rszLine : _Explode(a_rszText, LINE_END)) {
    if (rszLine.find("tag=") == StrA::npos) continue;
    const StrA szTag = ValueBetween(rszLine, "tag=", "\"", "\"");
    const StrA szValue = ValueBetween(rszLine, "<param ", ">", "</");
    bLinesWellFormed = bLinesWellFormed && _IsModelTag(szTag) && _IsFiniteNumber(szValue);
    if (szTag.empty()) continue;
    const int nTag = _ToInt(szTag);
    if (nTag >= 0) reading.vParams.push_back(_ParamLine(nTag, szValue));
  }
  if (a_eStrictness == eStrictness::Lenient) {
    reading.bTaken = reading.bOurPluginID;
  } else {
    reading.bTaken = reading.bFormatLine && reading.bOurPluginID && bLinesWellFormed;
    if (!reading.bTaken) reading.vParams.clear();
  }
  return reading;
}

}  // namespace Mavix::TXP
