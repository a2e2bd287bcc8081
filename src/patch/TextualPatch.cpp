// SPDX-License-Identifier: GPL-3.0-or-later
// The textual patch's writer and reader: the one form in which the instance
// writes out and takes back its parameters.

#include <stdexcept>

#include "editor/VSTGUI.h"
#include "patch/TXPFormat.h"
#include "product/ProductConstants.h"
#include "shell/TagTable.h"
#include "shell/VSTDSP.h"

namespace Mavix {

namespace {

// A value text that is not valid UTF-8 reads as 0.0, as any other value that
// cannot be read.
float _ValueOf(const StrA& a_rszValueText) {
  try {
    return _ToFloat(a_rszValueText.ToW(eCodePage::UTF8), 0.0f);
  } catch (const std::range_error&) {
    return 0.0f;
  }
}

}  // namespace

StrA CVSTDSP::TXPExport(bool a_bIsPreset) {
  StrA szText = TXP::HeaderLines(StrA(APP::TITLE), StrA(APP::VERSION), APP::ID_VST24,
                                 StrA(APP::TITLE) + (a_bIsPreset ? " Patch" : " State"));
  if (_pEditor) szText = _pEditor->OnTXPExport(szText, a_bIsPreset);
  for (const int32_t nTag : TAG_TABLE) szText.append(TXP::ParamLine(nTag, ParamValueGet(nTag, false)));
  return szText;
}

bool CVSTDSP::PluginChunkSet_TXP(const StrA& a_rszText, bool a_bIsPreset) {
  if (a_rszText.empty()) return false;
  if (TXP::ValueBetween(a_rszText, "<plugin_id", ">", "<") != StrA(APP::ID_VST24)) return false;

  if (_pEditor) _pEditor->OnTXPApply(a_rszText, a_bIsPreset);

  for (const StrA& rszLine : _Explode(a_rszText, TXP::LINE_END)) {
    const StrA szTag = TXP::ValueBetween(rszLine, "tag=", "\"", "\"");
    if (szTag.empty()) continue;
    const int nTag = _ToInt(szTag);
    if (nTag < 0) continue;
    ParamValueSet(nTag, _ValueOf(TXP::ValueBetween(rszLine, "<param ", ">", "</")), false);
  }
  return true;
}

}  // namespace Mavix
