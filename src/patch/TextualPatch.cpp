// SPDX-License-Identifier: GPL-3.0-or-later
// The textual patch, the one form in which the instance writes out and takes
// back its parameters: the writer, and the set-chunk that applies what the
// reader (patch/TXPReader) finds.

#include "editor/VSTGUI.h"
#include "patch/TXPFormat.h"
#include "patch/TXPReader.h"
#include "shell/VSTDSP.h"

namespace Mavix {

StrA CVSTDSP::TXPExport(bool a_bIsPreset) {
  StrA szText = TXP::OwnHeaderLines(a_bIsPreset);
  if (_pEditor) szText = _pEditor->OnTXPExport(szText, a_bIsPreset);
  szText.append(TXP::ParamLines([this](int a_nTag) { return ParamValueGet(a_nTag, false); }));
  return szText;
}

bool CVSTDSP::PluginChunkSet_TXP(const StrA& a_rszText, bool a_bIsPreset) {
  const TXP::SPatchReading reading = TXP::PatchRead(a_rszText, TXP::eStrictness::Lenient);
  if (!reading.bTaken) return false;

  if (_pEditor) _pEditor->OnTXPApply(a_rszText, a_bIsPreset);

  for (const TXP::SParamLine& rLine : reading.vParams) ParamValueSet(rLine.nTag, rLine.fValue, false);
  return true;
}

}  // namespace Mavix
