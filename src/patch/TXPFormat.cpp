// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/TXPFormat.h"

#include "product/ProductConstants.h"

namespace Mavix::TXP {

namespace {

StrA _Element(const char* a_szName, const StrA& a_rszValue) {
  StrA szLine;
  szLine.append("<").append(a_szName).append(">");
  szLine.append(a_rszValue);
  szLine.append("</").append(a_szName).append(">").append(LINE_END);
  return szLine;
}

}  // namespace

StrA HeaderLines(const StrA& a_rszAppTitle, const StrA& a_rszAppVersion, int a_nPluginID,
                 const StrA& a_rszPatchName) {
  StrA szText;
  // The marker has to stay at the very start: the set-chunk and the reader both compare it at
  // offset 0 of the text.
  szText.append(FORMAT_MARKER).append(LINE_END);
  szText.append(_Element("patch_version", StrA("1")));
  szText.append(_Element("app_title", a_rszAppTitle));
  szText.append(_Element("app_version", a_rszAppVersion));
  // Written as a decimal number, the form the reader compares with our own ID as text.
  szText.append(_Element("plugin_id", StrA(a_nPluginID)));
  szText.append(_Element("patch_name", a_rszPatchName));
  return szText;
}

StrA OwnHeaderLines(bool a_bIsPreset) {
  return HeaderLines(StrA(APP::TITLE), StrA(APP::VERSION), APP::ID_VST24,
                     StrA(APP::TITLE) + (a_bIsPreset ? " Patch" : " State"));
}

// The reader takes the tag from between the quotes and the value from between the closing bracket
// and the end tag, so the punctuation here must match its searches.
StrA ParamLine(int a_nTag, float a_fValue) {
  StrA szLine("<param tag=\"");
  szLine.append(StrA(a_nTag));
  szLine.append("\" >");
  szLine.append(StrA(a_fValue));
  szLine.append("</param>").append(LINE_END);
  return szLine;
}

// Each search starts behind the previous hit, so one string can serve as both a_rszAfter and
// a_rszEnd. In tag="12", with tag= as the begin and a quote for the others, the value starts at 5,
// the end is found at 7, and the result is 12. An empty stretch looks the same as a missing
// delimiter.
StrA ValueBetween(const StrA& a_rszText, const StrA& a_rszBegin, const StrA& a_rszAfter,
                  const StrA& a_rszEnd) {
  const size_t nBegin = a_rszText.find(a_rszBegin);
  if (nBegin == StrA::npos) return StrA();
  const size_t nAfter = a_rszText.find(a_rszAfter, nBegin + a_rszBegin.size());
  if (nAfter == StrA::npos) return StrA();
  const size_t nValue = nAfter + a_rszAfter.size();
  const size_t nEnd = a_rszText.find(a_rszEnd, nValue);
  if (nEnd == StrA::npos) return StrA();
  return StrA(a_rszText.substr(nValue, nEnd - nValue));
}

}  // namespace Mavix::TXP
