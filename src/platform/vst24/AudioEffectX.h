// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vst24/AudioEffect.h"

// The VST 2.x extensions: the extended opcodes, editing gestures and window
// sizing requests.
class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback a_pAudioMaster, VstInt32 a_nPrograms, VstInt32 a_nParams)
      : AudioEffect(a_pAudioMaster, a_nPrograms, a_nParams) {}

  // Handles the extended opcodes and leaves the rest to the base version.
  VstIntPtr dispatcher(VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue, void* a_pPtr,
                       float a_fOpt) override;

  // A gesture is a beginEdit, the value changes, then an endEdit, all with the host's parameter
  // index. The result is true when the host answers nonzero, so it is false without a callback.
  virtual bool beginEdit(VstInt32 a_nIndex);
  virtual bool endEdit(VstInt32 a_nIndex);
  virtual bool sizeWindow(VstInt32 a_nWidth, VstInt32 a_nHeight);

  // The first argument is the category and the second the program index.
  virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
  virtual bool getInputProperties(VstInt32, VstPinProperties*) { return false; }
  virtual bool getOutputProperties(VstInt32, VstPinProperties*) { return false; }
  virtual VstInt32 getPlugCategory() { return kPlugCategUnknown; }
  // Returning false makes dispatcher answer 0, so an override returns true only once it has filled
  // the buffer.
  virtual bool getEffectName(char*) { return false; }
  virtual bool getVendorString(char*) { return false; }
  virtual bool getProductString(char*) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstInt32 canDo(char*) { return 0; }
  virtual VstInt32 getGetTailSize() { return 0; }
  // Parameters count as automatable unless an override says otherwise.
  virtual bool canParameterBeAutomated(VstInt32) { return true; }
  virtual bool setBypass(bool) { return false; }
  virtual VstInt32 startProcess() { return 0; }
  virtual VstInt32 stopProcess() { return 0; }
};
