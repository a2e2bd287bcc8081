// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the patch text of a saved state, restored through the
// plug-in's descriptor and its state interface as a host restores a session.
// A refused state must leave the plug-in saving what it saved before; an
// accepted one must be saved in a form the plug-in accepts again.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "FuzzUrids.h"
#include "lv2/PortModel.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t a_nIndex);

namespace {

struct SValue {
  std::string szBytes;
  uint32_t nType;
};
using TState = std::map<uint32_t, SValue>;

LV2_State_Status _Store(LV2_State_Handle a_h, uint32_t a_nKey, const void* a_pValue, size_t a_cbValue,
                        uint32_t a_nType, uint32_t) {
  (*static_cast<TState*>(a_h))[a_nKey] = {std::string(static_cast<const char*>(a_pValue), a_cbValue), a_nType};
  return LV2_STATE_SUCCESS;
}

const void* _Retrieve(LV2_State_Handle a_h, uint32_t a_nKey, size_t* a_pcbValue, uint32_t* a_pnType,
                      uint32_t* a_pnFlags) {
  const auto& state = *static_cast<const TState*>(a_h);
  const auto it = state.find(a_nKey);
  if (it == state.end()) return nullptr;
  *a_pcbValue = it->second.szBytes.size();
  *a_pnType = it->second.nType;
  *a_pnFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  return it->second.szBytes.data();
}

int _Silent(LV2_Log_Handle, LV2_URID, const char*, ...) { return 0; }
int _VSilent(LV2_Log_Handle, LV2_URID, const char*, va_list) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  MavixFuzz::CFuzzUridMap map;
  LV2_Log_Log log = {nullptr, &_Silent, &_VSilent};
  const LV2_Feature featureMap = {LV2_URID__map, &map.map};
  const LV2_Feature featureLog = {LV2_LOG__log, &log};
  const LV2_Feature* const apFeatures[] = {&featureMap, &featureLog, nullptr};
  const LV2_Descriptor* pDescriptor = lv2_descriptor(0);
  LV2_Handle hInstance = pDescriptor->instantiate(pDescriptor, 48000.0, "", apFeatures);
  if (!hInstance) __builtin_trap();
  const auto* pState = static_cast<const LV2_State_Interface*>(pDescriptor->extension_data(LV2_STATE__interface));
  if (!pState) __builtin_trap();

  TState before, after;
  if (pState->save(hInstance, &_Store, &before, 0, apFeatures) != LV2_STATE_SUCCESS) __builtin_trap();
  // The text as a host hands a string back: its bytes and a terminating zero.
  TState given;
  given[map.Urid(Mavix::LV2::STATE_PATCH_URI)] = {
      std::string(reinterpret_cast<const char*>(a_pData), a_cbData) + '\0', map.Urid(LV2_ATOM__String)};
  const LV2_State_Status status = pState->restore(hInstance, &_Retrieve, &given, 0, apFeatures);
  if (pState->save(hInstance, &_Store, &after, 0, apFeatures) != LV2_STATE_SUCCESS) __builtin_trap();
  if (status != LV2_STATE_SUCCESS) {
    for (const auto& [nKey, value] : before)
      if (after[nKey].szBytes != value.szBytes) __builtin_trap();
  } else if (pState->restore(hInstance, &_Retrieve, &after, 0, apFeatures) != LV2_STATE_SUCCESS) {
    __builtin_trap();
  }
  pDescriptor->cleanup(hInstance);
  return 0;
}
