// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/UIBridge.h"

#include "engine/params/ParamValues.h"
#include "lv2/AnalyserReceiver.h"

namespace Mavix::LV2 {

// Keeps a copy of every float port in the port's own unit and answers the editor from it. Host
// events overwrite the copy through PortValueTake, and edits go through paramValueSet into both
// the copy and the host. The constructor fills in the table's defaults, so reads are meaningful
// before the first event arrives.
CUIBridge::CUIBridge(LV2UI_Write_Function a_fnWrite, LV2UI_Controller a_pController, const LV2UI_Touch* a_pTouch,
                     const LV2UI_Resize* a_pResize, float a_fHostRate, CAnalyserReceiver* a_pAnalyser)
    : _fnWrite(a_fnWrite), _pController(a_pController), _pTouch(a_pTouch), _pResize(a_pResize),
      _fHostRate(a_fHostRate), _pAnalyser(a_pAnalyser) {
  const bool bScaleWide = ParamRowOf(TAG_SCALE)->fDefault != 0.0f;
  for (const SParamRow& rRow : PARAM_TABLE)
    _afPort[PortOfTag(rRow.nTag)] = PortValueOfStore(rRow.nTag, rRow.fDefault, bScaleWide);
}

// The atom ports lie beyond the float ports and have no slot in the array, so their indices are
// ignored.
void CUIBridge::PortValueTake(uint32_t a_nPort, float a_fValue) {
  if (a_nPort < PORT_FLOAT_COUNT) _afPort[a_nPort] = a_fValue;
}

SProcessingRate CUIBridge::ProcessingRate() {
  const int32_t nIndex = ParamModel::OversamplingIndex(_afPort[PortOfTag(TAG_OVERSAMPLING)], false);
  // The factor is kept and handed to the next call as the one in use; it starts at 1.
  _nFactorInUse = ParamModel::OversamplingFactorAfter(nIndex, _nFactorInUse);
  return {_fHostRate, _nFactorInUse};
}

CAnalyserTap* CUIBridge::AnalyserTap() { return _pAnalyser ? &_pAnalyser->Tap() : nullptr; }

bool CUIBridge::_ScaleWide() const { return _afPort[PortOfTag(TAG_SCALE)] != 0.0f; }

// Each begin needs its matching end, or the host goes on treating the control as held.
void CUIBridge::paramAutomationBegin(int32_t a_nTag) {
  const uint32_t nPort = PortOfTag(a_nTag);
  if (_pTouch && nPort < PORT_COUNT) _pTouch->touch(_pTouch->handle, nPort, true);
}

void CUIBridge::paramAutomationEnd(int32_t a_nTag) {
  const uint32_t nPort = PortOfTag(a_nTag);
  if (_pTouch && nPort < PORT_COUNT) _pTouch->touch(_pTouch->handle, nPort, false);
}

// The controller speaks normalised values; the parameter's kind turns one
// into its plain value, and the port mapping into the port's unit.
void CUIBridge::paramValueSet(int32_t a_nTag, float a_fValue) {
  const uint32_t nPort = PortOfTag(a_nTag);
  if (nPort >= PORT_COUNT) return;
  const float fPort = PortValueOfStore(a_nTag, ParamPlain(a_nTag, a_fValue, true), _ScaleWide());
  // Updated before the host is told, so paramValueGet returns the new value without waiting for a
  // port event.
  _afPort[nPort] = fPort;
  // Format 0 means a plain float, which requires the size to be that of one float.
  _fnWrite(_pController, nPort, sizeof fPort, 0, &fPort);
}

float CUIBridge::paramValueGet(int32_t a_nTag) {
  // The indicator lies outside the parameter ports that PortOfTag returns, so its slot is read
  // directly.
  if (a_nTag == TAG_INDICATOR) return _afPort[PORT_INDICATOR] != 0.0f ? 1.0f : 0.0f;
  const uint32_t nPort = PortOfTag(a_nTag);
  if (nPort >= PORT_COUNT) return 0.0f;
  return ParamNormalised(a_nTag, StoreValueOfPort(a_nTag, _afPort[nPort], _ScaleWide()), false);
}

void CUIBridge::setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) {
  if (_pResize) _pResize->ui_resize(_pResize->handle, a_nWidth, a_nHeight);
}

}  // namespace Mavix::LV2
