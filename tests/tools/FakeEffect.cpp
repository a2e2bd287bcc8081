// Stand-ins for plug-ins: built once as a mono effect (an entry point that
// hands out a one-in, one-out record) and once without any entry point at
// all, both for the tool to refuse; and once as a stereo effect that writes
// the rate its host answers, asked on every block, as every sample.

#include <cstring>
#include <new>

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
  static AEffect record;
  std::memset(&record, 0, sizeof record);
  record.magic = kEffectMagic;
  record.dispatcher = _Dispatch;
  record.setParameter = _SetParameter;
  record.getParameter = _GetParameter;
  record.processReplacing = _Process;
  record.numInputs = 1;
  record.numOutputs = 1;
  record.flags = effFlagsCanReplacing;
  record.uniqueID = FourCharCode('F', 'a', 'k', 'e');
  return &record;
}
#elif defined(FAKE_RATE_EFFECT)
namespace {
struct SRateEffect {
  AEffect effect;
  audioMasterCallback pHost;
};

VstIntPtr _Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32, VstIntPtr, void*, float) {
  if (a_nOpcode == effClose) delete reinterpret_cast<SRateEffect*>(a_pEffect);
  return 0;
}

void _Process(AEffect* a_pEffect, float**, float** a_ppOutputs, VstInt32 a_nFrames) {
  const VstIntPtr nRate = reinterpret_cast<SRateEffect*>(a_pEffect)->pHost(a_pEffect, audioMasterGetSampleRate, 0, 0,
                                                                          nullptr, 0.0f);
  for (int nChannel = 0; nChannel < 2; ++nChannel)
    for (VstInt32 i = 0; i < a_nFrames; ++i) a_ppOutputs[nChannel][i] = static_cast<float>(1e-6 * static_cast<double>(nRate));
}

void _SetParameter(AEffect*, VstInt32, float) {}
float _GetParameter(AEffect*, VstInt32) { return 0.0f; }
}  // namespace

FAKE_EXPORT AEffect* VSTPluginMain(audioMasterCallback a_pHost) {
  auto* pInstance = new (std::nothrow) SRateEffect{};
  if (!pInstance) return nullptr;
  AEffect& rEffect = pInstance->effect;  // first member: the record's address is the instance's
  pInstance->pHost = a_pHost;
  rEffect.magic = kEffectMagic;
  rEffect.dispatcher = _Dispatch;
  rEffect.setParameter = _SetParameter;
  rEffect.getParameter = _GetParameter;
  rEffect.processReplacing = _Process;
  rEffect.numInputs = 2;
  rEffect.numOutputs = 2;
  rEffect.flags = effFlagsCanReplacing;
  rEffect.uniqueID = FourCharCode('F', 'a', 'k', 'r');
  return &rEffect;
}
#else
FAKE_EXPORT int FakeNothingToHost() { return 0; }
#endif
