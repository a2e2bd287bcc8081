// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vst24/AudioEffect.h"

#include <climits>

#include "platform/vst24/AEffEditor.h"

namespace {

// The record's entry points. A host may hand us a record whose object is
// already gone (or never was): every thunk checks before it forwards.
AudioEffect* _EffectOf(AEffect* a_pEffect) {
  // The constructor stored an AudioEffect* in object, so casting back to exactly that type is
  // valid even when the full instance has another base class placed in front of this one.
  return a_pEffect ? static_cast<AudioEffect*>(a_pEffect->object) : nullptr;
}

// Virtual dispatch starts here, so a derived dispatcher sees the opcode first. During effClose the
// object is deleted inside this call, and only the returned number is used afterwards.
VstIntPtr _Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue,
                    void* a_pPtr, float a_fOpt) {
  AudioEffect* pEffect = _EffectOf(a_pEffect);
  return pEffect ? pEffect->dispatcher(a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt) : 0;
}

// The deprecated accumulating process: never announced, so it does nothing.
void _ProcessAccumulating(AEffect*, float**, float**, VstInt32) {}

void _ProcessReplacing(AEffect* a_pEffect, float** a_ppInputs, float** a_ppOutputs,
                       VstInt32 a_nFrames) {
  if (AudioEffect* pEffect = _EffectOf(a_pEffect))
    pEffect->processReplacing(a_ppInputs, a_ppOutputs, a_nFrames);
}

void _ProcessDoubleReplacing(AEffect* a_pEffect, double** a_ppInputs, double** a_ppOutputs,
                             VstInt32 a_nFrames) {
  if (AudioEffect* pEffect = _EffectOf(a_pEffect))
    pEffect->processDoubleReplacing(a_ppInputs, a_ppOutputs, a_nFrames);
}

void _SetParameter(AEffect* a_pEffect, VstInt32 a_nIndex, float a_fValue) {
  if (AudioEffect* pEffect = _EffectOf(a_pEffect)) pEffect->setParameter(a_nIndex, a_fValue);
}

float _GetParameter(AEffect* a_pEffect, VstInt32 a_nIndex) {
  AudioEffect* pEffect = _EffectOf(a_pEffect);
  return pEffect ? pEffect->getParameter(a_nIndex) : 0.0f;
}

}  // namespace

// The record starts zeroed, so flags, delay and the identity stay 0 until a setter or a derived
// constructor fills them in. The input and output counts and the version are starting values that
// derived constructors may replace.
AudioEffect::AudioEffect(audioMasterCallback a_pAudioMaster, VstInt32 a_nPrograms,
                         VstInt32 a_nParams)
    : audioMaster(a_pAudioMaster), numPrograms(a_nPrograms), numParams(a_nParams) {
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = _Dispatch;
  cEffect.process = _ProcessAccumulating;
  cEffect.setParameter = _SetParameter;
  cEffect.getParameter = _GetParameter;
  cEffect.numPrograms = a_nPrograms;
  cEffect.numParams = a_nParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  // This is the link from the C record back to the object. Without it every entry point would find
  // null and do nothing.
  cEffect.object = this;
  cEffect.version = 1;
  cEffect.processReplacing = _ProcessReplacing;
  cEffect.processDoubleReplacing = _ProcessDoubleReplacing;
}

// The registered editor is owned here. Derived parts of the effect are already destroyed when this
// body runs, so an editor's destructor cannot count on them.
AudioEffect::~AudioEffect() {
  delete editor;
  cEffect.object = nullptr;
}

// Takes ownership: the destructor deletes whichever editor is registered last. The flag follows
// the pointer, so passing null also withdraws the announcement of an editor.
void AudioEffect::setEditor(AEffEditor* a_pEditor) {
  editor = a_pEditor;
  setFlag(effFlagsHasEditor, editor != nullptr);
}

// Changes only the given bits. With flags at 48, switching on flag 1 gives 49, and switching it
// off again gives 48.
void AudioEffect::setFlag(VstInt32 a_nFlag, bool a_bOn) {
  if (a_bOn)
    cEffect.flags |= a_nFlag;
  else
    cEffect.flags &= ~a_nFlag;
}

// A null callback yields 0, the same answer as a host that returns 0, so callers cannot tell the
// two apart.
VstIntPtr AudioEffect::callHost(VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue,
                                void* a_pPtr, float a_fOpt) {
  return audioMaster ? audioMaster(&cEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt) : 0;
}

// An answer of 0, which also covers a missing callback, becomes 1. An answer of 2400 is returned
// unchanged.
VstInt32 AudioEffect::getMasterVersion() {
  const VstIntPtr nVersion = callHost(audioMasterVersion, 0, 0, nullptr, 0.0f);
  return nVersion ? static_cast<VstInt32>(nVersion) : 1;
}

// The value is stored before the host is told, so a host that reads the parameter back during the
// callback gets the new value.
void AudioEffect::setParameterAutomated(VstInt32 a_nIndex, float a_fValue) {
  setParameter(a_nIndex, a_fValue);
  callHost(audioMasterAutomate, a_nIndex, 0, nullptr, a_fValue);
}

// Text opcodes are skipped when the pointer is null, which lets the text getters write to their
// buffer without a check of their own.
VstIntPtr AudioEffect::dispatcher(VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue,
                                  void* a_pPtr, float a_fOpt) {
  char* szText = static_cast<char*>(a_pPtr);
  switch (a_nOpcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      // close() must come first, because the overrides need the whole object. After the delete no
      // member may be touched, so a constant is returned.
      close();
      delete this;
      return 1;
    case effSetProgram:
      // The range is tested at 64 bits before narrowing, so 4294967296 is rejected instead of
      // turning into program 0. Negative values pass and are left to setProgram; with numPrograms
      // 0 they are the only ones that do.
      if (a_nValue < numPrograms && a_nValue >= INT32_MIN) setProgram(static_cast<VstInt32>(a_nValue));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (szText) setProgramName(szText);
      return 0;
    case effGetProgramName:
      if (szText) getProgramName(szText);
      return 0;
    case effGetParamLabel:
      if (szText) getParameterLabel(a_nIndex, szText);
      return 0;
    case effGetParamDisplay:
      if (szText) getParameterDisplay(a_nIndex, szText);
      return 0;
    case effGetParamName:
      if (szText) getParameterName(a_nIndex, szText);
      return 0;
    case effSetSampleRate:
      setSampleRate(a_fOpt);
      return 0;
    case effSetBlockSize:
      // Clamps instead of truncating: 3000000000 becomes 2147483647, where a plain cast would give
      // a negative size.
      setBlockSize(a_nValue > INT32_MAX ? INT32_MAX : a_nValue < INT32_MIN ? INT32_MIN
                                                                           : static_cast<VstInt32>(a_nValue));
      return 0;
    case effMainsChanged:
      if (a_nValue)
        resume();
      else
        suspend();
      return 0;
    case effEditGetRect:
      // Short-circuiting keeps getRect from running without an editor or without a place for the
      // result.
      return editor && a_pPtr && editor->getRect(static_cast<ERect**>(a_pPtr)) ? 1 : 0;
    case effEditOpen:
      return editor && editor->open(a_pPtr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effIdentify:
      return kEffectIdentify;
    case effGetChunk:
      // Any nonzero index asks for a single preset, and zero for everything. The return value is
      // whatever getChunk reports, or 0 without a place for the data pointer.
      return a_pPtr ? getChunk(static_cast<void**>(a_pPtr), a_nIndex != 0) : 0;
    case effSetChunk:
      // A size that does not fit the interface's 32-bit count cannot be a chunk of ours.
      if (a_nValue > INT32_MAX || a_nValue < 0) return 0;
      return setChunk(a_pPtr, static_cast<VstInt32>(a_nValue), a_nIndex != 0);
    default:
      return 0;
  }
}
