// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vst24/AEffect.h"

// Bridges the C-style effect record and a C++ object. The host holds a pointer to the record
// embedded in the object, and calls through its function pointers arrive at the virtual methods
// here, opcodes by way of dispatcher. Setters write straight into the record, while requests in
// the other direction go through callHost. A derived class normally fills in the record during
// construction, before the host receives it, and the object lives until effClose deletes it.
class AEffEditor;

// The plug-in side of the VST 2.4 interface: owns the effect record the host
// holds, turns the record's entry points into virtual calls, and answers
// every opcode the plug-in does not handle with a safe default.
class AudioEffect {
 public:
  AudioEffect(audioMasterCallback a_pAudioMaster, VstInt32 a_nPrograms, VstInt32 a_nParams);
  virtual ~AudioEffect();  // deletes the registered editor
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // Points into this object, so it is valid only as long as the instance and must not be freed
  // separately.
  AEffect* getAeffect() { return &cEffect; }
  audioMasterCallback getAudioMaster() const { return audioMaster; }

  // An override has to pass the opcodes it does not handle to this version, or opening, closing,
  // chunks and the editor stop working.
  virtual VstIntPtr dispatcher(VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue,
                               void* a_pPtr, float a_fOpt);

  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float a_fRate) { sampleRate = a_fRate; }
  virtual void setBlockSize(VstInt32 a_nSize) { blockSize = a_nSize; }

  virtual void processReplacing(float**, float**, VstInt32) {}
  virtual void processDoubleReplacing(double**, double**, VstInt32) {}

  virtual void setParameter(VstInt32, float) {}
  virtual float getParameter(VstInt32) { return 0.0f; }
  // The base version stores through setParameter and then reports; an override may do only one of
  // the two.
  virtual void setParameterAutomated(VstInt32 a_nIndex, float a_fValue);

  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 a_nProgram) { curProgram = a_nProgram; }
  virtual void setProgramName(char*) {}
  // The text getters expect a non-null buffer, which dispatcher checks before calling. The
  // defaults write an empty string so the host never reads stale bytes.
  virtual void getProgramName(char* a_szName) { a_szName[0] = 0; }
  virtual void getParameterLabel(VstInt32, char* a_szLabel) { a_szLabel[0] = 0; }
  virtual void getParameterDisplay(VstInt32, char* a_szText) { a_szText[0] = 0; }
  virtual void getParameterName(VstInt32, char* a_szText) { a_szText[0] = 0; }
  virtual VstInt32 getChunk(void**, bool) { return 0; }
  virtual VstInt32 setChunk(void*, VstInt32, bool) { return 0; }

  virtual void setUniqueID(VstInt32 a_nID) { cEffect.uniqueID = a_nID; }
  virtual void setNumInputs(VstInt32 a_n) { cEffect.numInputs = a_n; }
  virtual void setNumOutputs(VstInt32 a_n) { cEffect.numOutputs = a_n; }
  virtual void canProcessReplacing(bool a_b = true) { setFlag(effFlagsCanReplacing, a_b); }
  virtual void canDoubleReplacing(bool a_b = true) { setFlag(effFlagsCanDoubleReplacing, a_b); }
  virtual void programsAreChunks(bool a_b = true) { setFlag(effFlagsProgramChunks, a_b); }
  virtual void setInitialDelay(VstInt32 a_nDelay) { cEffect.initialDelay = a_nDelay; }
  // Hands over ownership of the editor.
  virtual void setEditor(AEffEditor* a_pEditor);
  virtual AEffEditor* getEditor() { return editor; }

  virtual VstInt32 getMasterVersion();
  float getSampleRate() const { return sampleRate; }
  VstInt32 getBlockSize() const { return blockSize; }

 protected:
  VstIntPtr callHost(VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue, void* a_pPtr,
                     float a_fOpt);
  void setFlag(VstInt32 a_nFlag, bool a_bOn);

  float sampleRate = 44100.0f;
  AEffEditor* editor = nullptr;
  audioMasterCallback audioMaster = nullptr;
  // The counts are also held in cEffect. The check on effSetProgram reads this copy, so both have
  // to agree.
  VstInt32 numPrograms = 0;
  VstInt32 numParams = 0;
  VstInt32 curProgram = 0;
  VstInt32 blockSize = 1024;
  // Zero-initialised, so every record field that is not set explicitly reads as 0 or null.
  AEffect cEffect{};
};
