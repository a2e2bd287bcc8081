// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Plugin.h"

#include "editor/StringObject.h"
#include "editor/VSTGUI.h"
#include "patch/FXP.h"
#include "product/ProductConstants.h"
#include "shell/VSTDSP.h"

namespace {

Mavix::CVSTDSP* _DSPOf(void* a_piDSP) { return static_cast<Mavix::CVSTDSP*>(a_piDSP); }

}  // namespace

void CPlugin_base::setDSP(void* a_piDSP) { _piDSP = a_piDSP; }

void CPlugin_base::paramAutomationBegin(int32_t a_nTag) {
  _Debug_bAutomationBegan = true;
  if (Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP)) pDSP->ToHost_ParamAutomateBegin(a_nTag);
}

void CPlugin_base::paramValueSet(int32_t a_nTag, float a_fValue) {
  if (Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP)) pDSP->ParamValueSet(a_nTag, a_fValue, true);
}

void CPlugin_base::paramAutomationEnd(int32_t a_nTag) {
  _Debug_bAutomationBegan = false;
  if (Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP)) pDSP->ToHost_ParamAutomateEnd(a_nTag);
}

float CPlugin_base::paramValueGet(int32_t a_nTag) {
  const Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP);
  return pDSP ? pDSP->ParamValueGet(a_nTag, true) : 0.0f;
}

void CPlugin_base::setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) {
  if (Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP)) pDSP->sizeWindow(a_nWidth, a_nHeight);
}

std::optional<Mavix::StrA> CPlugin_base::txpExport(bool a_bIsPreset) {
  Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP);
  if (!pDSP) return std::nullopt;
  return Mavix::ToStringObject(pDSP->TXPExport(a_bIsPreset));
}

bool CPlugin_base::txpApply(const std::optional<Mavix::StrA>& a_rszText) {
  Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP);
  if (!pDSP || !a_rszText) return false;
  return pDSP->PluginChunkSet_TXP(*a_rszText, true);
}

std::optional<Mavix::StrA> CPlugin_base::fxpToTXP(const void* a_pPatch, uint64_t a_cbPatchSize,
                                                  const std::optional<Mavix::StrA>& a_rszPatchName) {
  // Without a name there is nothing to convert under: the empty text is what
  // a failed conversion gives, and the reader refuses it.
  if (!a_rszPatchName) return Mavix::StrA();
  return Mavix::ToStringObject(Mavix::FXP::FXP2TXP(a_pPatch, static_cast<unsigned long>(a_cbPatchSize),
                                                   *a_rszPatchName, Mavix::APP::TITLE,
                                                   Mavix::APP::VERSION));
}

// Every store performs the indicator update; one on the read-only indicator
// tag stores nothing and, having no host index, reports nothing to the host,
// so the update is all it does.
void CPlugin_base::updateIndication() {
  if (Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP)) pDSP->IndicationUpdate();
}

Mavix::SProcessingRate CPlugin_base::ProcessingRate() {
  const Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP);
  const Mavix::CVSTGUI* pEditor = pDSP ? pDSP->EditorObject() : nullptr;
  return pEditor ? pEditor->ProcessingRate() : Mavix::SProcessingRate{};
}

Mavix::CAnalyserTap* CPlugin_base::AnalyserTap() {
  const Mavix::CVSTDSP* pDSP = _DSPOf(_piDSP);
  const Mavix::CVSTGUI* pEditor = pDSP ? pDSP->EditorObject() : nullptr;
  return pEditor ? pEditor->AnalyserTap() : nullptr;
}

void* CPlugin_base::DSP() { return _piDSP; }
