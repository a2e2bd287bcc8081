// SPDX-License-Identifier: GPL-3.0-or-later
// The instance's state as a textual patch and the chunks that carry it to the
// host: the patch library writes, reads and recognises them; the adapter adds
// the editor object's part and applies what a lenient reading finds.

#include <cstring>

#include "editor/VSTGUI.h"
#include "patch/StateChunk.h"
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

int CVSTDSP::PluginChunkGet(void** a_ppData, bool a_bIsPreset) {
  if (a_ppData == nullptr) return 0;
  const StrA szText = TXPExport(a_bIsPreset);
  delete[] _pChunk;
  _pChunk = nullptr;
  const size_t cbChunk = szText.size() + 1;
  _pChunk = new uint8_t[cbChunk]();
  std::memcpy(_pChunk, szText.c_str(), cbChunk);
  *a_ppData = _pChunk;
  return static_cast<int>(cbChunk);
}

bool CVSTDSP::PluginChunkSet(const void* a_pData, int a_cbSize, bool a_bIsPreset) {
  if (a_pData == nullptr || a_cbSize <= 0) return false;
  const std::optional<StrA> szText = StateChunk::TextOf(a_pData, static_cast<size_t>(a_cbSize));
  return szText && PluginChunkSet_TXP(*szText, a_bIsPreset);
}

}  // namespace Mavix
