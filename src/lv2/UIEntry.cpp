// SPDX-License-Identifier: GPL-3.0-or-later
// The UI binary's entry point: the X11 view controller of the VST editor,
// embedded in the host's parent window and hosted by CUIBridge. With
// the host's URID map it also asks the DSP for analyser frames and feeds
// those that come to the controller's analyser; without, the analyser stays
// empty.

#include <lv2/core/lv2_util.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "editor/x11/X11ViewController.h"
#include "lv2/AnalyserReceiver.h"
#include "lv2/AnalyserRequester.h"
#include "lv2/UIBridge.h"
#include "lv2/UIOptions.h"

namespace {

using namespace Mavix;

// The view goes first: it lets go of the receiver's tap when it closes. The
// bridge hands that tap out, so the receiver goes after it.
struct SUIInstance {
  std::unique_ptr<LV2::CAnalyserReceiver> analyser;
  std::shared_ptr<LV2::CUIBridge> bridge;
  std::optional<LV2::CAnalyserRequester> requester;
  std::shared_ptr<CX11ViewController> view;
};

LV2UI_Handle _Instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function a_fnWrite,
                          LV2UI_Controller a_pController, LV2UI_Widget* a_pWidget,
                          const LV2_Feature* const* a_ppFeatures) {
  void* pParent = lv2_features_data(a_ppFeatures, LV2_UI__parent);
  if (!pParent || !a_fnWrite || !a_pWidget) return nullptr;
  const auto* pTouch = static_cast<const LV2UI_Touch*>(lv2_features_data(a_ppFeatures, LV2_UI__touch));
  const auto* pResize = static_cast<const LV2UI_Resize*>(lv2_features_data(a_ppFeatures, LV2_UI__resize));
  auto* pMap = static_cast<LV2_URID_Map*>(lv2_features_data(a_ppFeatures, LV2_URID__map));
  try {
    auto pInstance = std::make_unique<SUIInstance>();
    if (pMap) {
      pInstance->analyser = std::make_unique<LV2::CAnalyserReceiver>(pMap);
      pInstance->requester.emplace(pInstance->analyser->Urids(), a_fnWrite, a_pController);
    }
    pInstance->bridge = std::make_shared<LV2::CUIBridge>(
        a_fnWrite, a_pController, pTouch, pResize, LV2::HostSampleRateOption(a_ppFeatures), pInstance->analyser.get());
    pInstance->view = std::make_shared<CX11ViewController>();
    pInstance->view->HostInit(pInstance->bridge);
    if (!pInstance->view->ParentAttach(pParent)) {
      pInstance->view->DeInit();
      return nullptr;
    }
    *a_pWidget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(pInstance->view->WindowId()));
    pInstance->bridge->setHostEditorSize(pInstance->view->Width(), pInstance->view->Height());
    return pInstance.release();
  } catch (...) {
    return nullptr;
  }
}

void _Cleanup(LV2UI_Handle a_h) {
  auto* pInstance = static_cast<SUIInstance*>(a_h);
  pInstance->view->ParentDetach();
  pInstance->view->DeInit();
  delete pInstance;
}

void _PortEvent(LV2UI_Handle a_h, uint32_t a_nPort, uint32_t a_cbBuffer, uint32_t a_nFormat, const void* a_pBuffer) {
  auto* pInstance = static_cast<SUIInstance*>(a_h);
  if (!a_pBuffer) return;
  if (a_nFormat == 0 && a_cbBuffer == sizeof(float)) {
    float fValue = 0.0f;
    std::memcpy(&fValue, a_pBuffer, sizeof fValue);
    pInstance->bridge->PortValueTake(a_nPort, fValue);
  } else if (pInstance->analyser && a_nPort == LV2::PORT_ANALYSER_FRAMES &&
             a_nFormat == pInstance->analyser->Urids().atomEventTransfer) {
    pInstance->analyser->EventTake(a_pBuffer, a_cbBuffer);
  }
}

int _Idle(LV2UI_Handle a_h) {
  try {
    auto* pInstance = static_cast<SUIInstance*>(a_h);
    if (pInstance->requester) pInstance->requester->Renew(std::chrono::steady_clock::now());
    pInstance->view->Idle();
  } catch (...) {
  }
  return 0;
}

const LV2UI_Idle_Interface k_idleInterface = {_Idle};

const void* _ExtensionData(const char* a_szUri) {
  return std::strcmp(a_szUri, LV2_UI__idleInterface) == 0 ? &k_idleInterface : nullptr;
}

const LV2UI_Descriptor k_descriptor = {Mavix::LV2::UI_URI, _Instantiate, _Cleanup, _PortEvent, _ExtensionData};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t a_nIndex) {
  return a_nIndex == 0 ? &k_descriptor : nullptr;
}
