#include "lv2/UIBridge.h"

namespace Mavix::LV2 {

CUIBridge::CUIBridge(LV2UI_Write_Function a_fnWrite, LV2UI_Controller a_pController, const LV2UI_Touch* a_pTouch,
                     const LV2UI_Resize* a_pResize)
    : m_fnWrite(a_fnWrite), m_pController(a_pController), m_pTouch(a_pTouch), m_pResize(a_pResize) {
  const CParameterStore defaults;
  for (int nTag = TAG_FIRST; nTag <= TAG_LAST; ++nTag)
    m_afPort[PortOfTag(nTag)] = PortValueOfStore(nTag, defaults.Load(nTag, false), defaults.Scale());
}

void CUIBridge::PortValueTake(uint32_t a_nPort, float a_fValue) {
  if (a_nPort < PORT_COUNT) m_afPort[a_nPort] = a_fValue;
}

bool CUIBridge::_ScaleWide() const { return m_afPort[PortOfTag(TAG_SCALE)] != 0.0f; }

void CUIBridge::paramAutomationBegin(int32_t a_nTag) {
  CPlugin_base::paramAutomationBegin(a_nTag);
  const uint32_t nPort = PortOfTag(a_nTag);
  if (m_pTouch && nPort < PORT_COUNT) m_pTouch->touch(m_pTouch->handle, nPort, true);
}

void CUIBridge::paramAutomationEnd(int32_t a_nTag) {
  CPlugin_base::paramAutomationEnd(a_nTag);
  const uint32_t nPort = PortOfTag(a_nTag);
  if (m_pTouch && nPort < PORT_COUNT) m_pTouch->touch(m_pTouch->handle, nPort, false);
}

// The controller speaks normalised values; the store turns one into its
// plain value, and the port mapping into the port's unit.
void CUIBridge::paramValueSet(int32_t a_nTag, float a_fValue) {
  const uint32_t nPort = PortOfTag(a_nTag);
  if (nPort >= PORT_COUNT) return;
  CParameterStore store;
  store.Store(a_nTag, a_fValue, true);
  const float fPort = PortValueOfStore(a_nTag, store.Load(a_nTag, false), _ScaleWide());
  m_afPort[nPort] = fPort;
  m_fnWrite(m_pController, nPort, sizeof fPort, 0, &fPort);
}

float CUIBridge::paramValueGet(int32_t a_nTag) {
  if (a_nTag == TAG_INDICATOR) return m_afPort[PORT_INDICATOR] != 0.0f ? 1.0f : 0.0f;
  const uint32_t nPort = PortOfTag(a_nTag);
  if (nPort >= PORT_COUNT) return 0.0f;
  return ParamModel::Normalised(a_nTag, StoreValueOfPort(a_nTag, m_afPort[nPort], _ScaleWide()), false);
}

void CUIBridge::setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) {
  if (m_pResize) m_pResize->ui_resize(m_pResize->handle, a_nWidth, a_nHeight);
}

}  // namespace Mavix::LV2
