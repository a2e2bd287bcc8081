// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vst24/AudioEffectX.h"

// Adds the extended opcodes on top of the base dispatcher and sends edit gestures and window size
// requests to the host. Opcodes listed in the switch are answered here through virtual methods or
// with a constant; the rest fall through to AudioEffect::dispatcher, which also handles closing.
// Requests to the host go out through callHost, and a nonzero answer counts as success.
bool AudioEffectX::beginEdit(VstInt32 a_nIndex) {
  return callHost(audioMasterBeginEdit, a_nIndex, 0, nullptr, 0.0f) != 0;
}

bool AudioEffectX::endEdit(VstInt32 a_nIndex) {
  return callHost(audioMasterEndEdit, a_nIndex, 0, nullptr, 0.0f) != 0;
}

// The width travels in the index argument and the height in the value argument.
bool AudioEffectX::sizeWindow(VstInt32 a_nWidth, VstInt32 a_nHeight) {
  return callHost(audioMasterSizeWindow, a_nWidth, a_nHeight, nullptr, 0.0f) != 0;
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue,
                                   void* a_pPtr, float a_fOpt) {
  char* szText = static_cast<char*>(a_pPtr);
  switch (a_nOpcode) {
    case effCanBeAutomated:
      return canParameterBeAutomated(a_nIndex) ? 1 : 0;
    case effString2Parameter:
    case effGetParameterProperties:
      return 0;
    case effGetProgramNameIndexed:
      // The host passes the category in value; nobody here uses it.
      return szText && getProgramNameIndexed(static_cast<VstInt32>(a_nValue), a_nIndex, szText) ? 1 : 0;
    case effGetInputProperties:
      return a_pPtr && getInputProperties(a_nIndex, static_cast<VstPinProperties*>(a_pPtr)) ? 1 : 0;
    case effGetOutputProperties:
      return a_pPtr && getOutputProperties(a_nIndex, static_cast<VstPinProperties*>(a_pPtr)) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetBypass:
      return setBypass(a_nValue != 0) ? 1 : 0;
    case effGetEffectName:
      // The three name getters receive the pointer unchecked, unlike canDo below, so each override
      // has to handle null itself.
      return getEffectName(szText) ? 1 : 0;
    case effGetVendorString:
      return getVendorString(szText) ? 1 : 0;
    case effGetProductString:
      return getProductString(szText) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effCanDo:
      return szText ? canDo(szText) : 0;
    case effGetTailSize:
      return getGetTailSize();
    case effGetVstVersion:
      return kVstVersion;
    // Keyboard and knob mode opcodes are answered with 0 here and do not reach the editor's
    // handlers.
    case effEditKeyDown:
    case effEditKeyUp:
    case effSetEditKnobMode:
      return 0;
    case effStartProcess:
      return startProcess();
    case effStopProcess:
      return stopProcess();
    default:
      // The base may delete this object while handling effClose, so its result is returned
      // directly and nothing may run after it.
      return AudioEffect::dispatcher(a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt);
  }
}
