// Stand-ins for plug-ins the tool must refuse: built once as a mono effect
// (an entry point that hands out a one-in, one-out record) and once without
// any entry point at all.

#include <cstring>

#include "platform/vst24/AEffect.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef FAKE_MONO_EFFECT
namespace {
VstIntPtr _Dispatch(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }
void _Process(AEffect*, float**, float**, VstInt32) {}
void _SetParameter(AEffect*, VstInt32, float) {}
float _GetParameter(AEffect*, VstInt32) { return 0.0f; }
}  // namespace

FAKE_EXPORT AEffect* VSTPluginMain(audioMasterCallback) {
  static AEffect sEffect;
  std::memset(&sEffect, 0, sizeof sEffect);
  sEffect.magic = kEffectMagic;
  sEffect.dispatcher = _Dispatch;
  sEffect.setParameter = _SetParameter;
  sEffect.getParameter = _GetParameter;
  sEffect.processReplacing = _Process;
  sEffect.numInputs = 1;
  sEffect.numOutputs = 1;
  sEffect.flags = effFlagsCanReplacing;
  sEffect.uniqueID = FourCharCode('F', 'a', 'k', 'e');
  return &sEffect;
}
#else
FAKE_EXPORT int FakeNothingToHost() { return 0; }
#endif
