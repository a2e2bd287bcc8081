// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DeviceDSP.h"

#include <memory>

#include "editor/VSTGUI.h"
#include "product/ProductConstants.h"
#include "shell/TagTable.h"

namespace Mavix {

// CPluginDSP is constructed first, so the engine state exists before the adapter and the editor.
// The adapter gets a null editor at first, because the editor needs the finished base object.
CDeviceDSP::CDeviceDSP(audioMasterCallback a_pHostCallback)
    : CPluginDSP(),
      CVSTDSP(a_pHostCallback, HOST_PARAM_COUNT, APP::VENDOR, APP::TITLE, APP::TITLE, nullptr) {
  // The editor object lives as long as the instance, whether or not the host
  // ever opens a window. Until setEditor hands it to the base, it is ours to free.
  auto pEditor = std::make_unique<CVSTGUI>(static_cast<AudioEffect*>(this));
  _pEditor = pEditor.get();
  try {
    pEditor->Init();
  } catch (...) {
    // Rethrowing frees the editor through the unique_ptr, so the plain pointer is cleared before
    // the base destructors run.
    _pEditor = nullptr;
    throw;
  }
  pEditor->ProcessingRateSourceSet(
      [this] { return SProcessingRate{ProcessingHostRate(), ProcessingFactor()}; });
  pEditor->AnalyserTapSet(&AnalyserTap());
  // From here AudioEffect owns the editor, and _pEditor is a second, non-owning pointer to it.
  // Bases are destroyed in reverse order, so the editor is deleted while the CPluginDSP part still
  // exists.
  setEditor(pEditor.release());
}

void CDeviceDSP::_ByHost_ProcessInplace(float** a_ppBuffers, float**, int32_t a_nFrames, void*) {
  // The buffers already hold the input and are overwritten with the result. The side chain is
  // ignored, and an empty block does not reach the engine.
  if (a_ppBuffers && a_nFrames > 0) Process(a_ppBuffers, 2, a_nFrames);
}

void CDeviceDSP::_ByHost_SetSampleRate(float a_fRate) { SampleRateSet(a_fRate); }

void CDeviceDSP::_ByHost_SetMaxBlockSize(int32_t a_nFrames) { MaxBlockSizeSet(a_nFrames); }

void CDeviceDSP::_ByHost_ParamGetUnits(int a_nIndex, char* a_szText) const {
  if (IsHostIndex(a_nIndex)) ParamUnitsWrite(TAG_TABLE[a_nIndex], a_szText);
}

void CDeviceDSP::_ByHost_ParamGetValueString(int a_nIndex, char* a_szText) const {
  if (IsHostIndex(a_nIndex)) ParamDisplayWrite(TAG_TABLE[a_nIndex], a_szText);
}

void CDeviceDSP::_ByHost_ParamGetName(int a_nIndex, char* a_szText) const {
  if (IsHostIndex(a_nIndex)) ParamNameWrite(TAG_TABLE[a_nIndex], a_szText);
}

// Takes a tag, not a host index. The value is stored first because the report to the host does not
// store it. The host always gets the normalised value, whichever form came in. Changes made by the
// host through setParameter also pass through here and are reported back.
void CDeviceDSP::ParamValueSet(int a_nTag, float a_fValue, bool a_bNormalised) {
  ParamStore(a_nTag, a_fValue, a_bNormalised);
  CPluginDSP::IndicationUpdate();
  ToHost_ParamAutomateSend(a_nTag, ParamNormalised(a_nTag, a_fValue, a_bNormalised));
}

float CDeviceDSP::ParamValueGet(int a_nTag, bool a_bNormalised) const {
  return ParamLoad(a_nTag, a_bNormalised);
}

}  // namespace Mavix
