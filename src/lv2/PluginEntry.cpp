// SPDX-License-Identifier: GPL-3.0-or-later
// The DSP binary's entry point: the descriptor whose calls go to
// CPluginInstance. No exception crosses into the host.

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

#include "lv2/PluginInstance.h"

namespace {

using Mavix::LV2::CPluginInstance;

CPluginInstance* _Of(LV2_Handle a_h) { return static_cast<CPluginInstance*>(a_h); }

LV2_Handle _Instantiate(const LV2_Descriptor*, double a_fRate, const char*, const LV2_Feature* const* a_ppFeatures) {
  try {
    return CPluginInstance::Create(a_fRate, a_ppFeatures);
  } catch (...) {
    return nullptr;
  }
}

void _ConnectPort(LV2_Handle a_h, uint32_t a_nPort, void* a_pData) { _Of(a_h)->PortConnect(a_nPort, a_pData); }
// The filters keep their states across a deactivation, as the VST module's
// keep them across suspend and resume; some hosts call these unchecked.
void _Activate(LV2_Handle) {}
void _Run(LV2_Handle a_h, uint32_t a_nFrames) { _Of(a_h)->Run(a_nFrames); }
void _Deactivate(LV2_Handle) {}
void _Cleanup(LV2_Handle a_h) { delete _Of(a_h); }

LV2_State_Status _Save(LV2_Handle a_h, LV2_State_Store_Function a_fnStore, LV2_State_Handle a_hState, uint32_t,
                       const LV2_Feature* const*) {
  if (!_Of(a_h)->StateAvailable()) return LV2_STATE_ERR_NO_FEATURE;
  try {
    return _Of(a_h)->StateSave(a_fnStore, a_hState);
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

LV2_State_Status _Restore(LV2_Handle a_h, LV2_State_Retrieve_Function a_fnRetrieve, LV2_State_Handle a_hState,
                          uint32_t, const LV2_Feature* const*) {
  if (!_Of(a_h)->StateAvailable()) return LV2_STATE_ERR_NO_FEATURE;
  try {
    return _Of(a_h)->StateRestore(a_fnRetrieve, a_hState);
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

const LV2_State_Interface k_stateInterface = {_Save, _Restore};

const void* _ExtensionData(const char* a_szUri) {
  return std::strcmp(a_szUri, LV2_STATE__interface) == 0 ? &k_stateInterface : nullptr;
}

const LV2_Descriptor k_descriptor = {
    Mavix::LV2::PLUGIN_URI, _Instantiate, _ConnectPort, _Activate, _Run, _Deactivate, _Cleanup, _ExtensionData,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t a_nIndex) {
  return a_nIndex == 0 ? &k_descriptor : nullptr;
}
