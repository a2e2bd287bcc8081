// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for plug-ins: built once as a mono effect (an entry point that
// hands out a one-in, one-out record) and once without any entry point at
// all, both for the tool to refuse; once as a stereo effect that writes the
// rate its host answers, asked on every block, as every sample; and once as a
// stereo effect that passes its input through untouched.

#include <cstring>
#include <new>

#include "platform/vst24/AEffect.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(FAKE_MONO_EFFECT) || defined(FAKE_RATE_EFFECT) || defined(FAKE_COPY_EFFECT)
namespace {

void _SetParameter(AEffect*, VstInt32, float) {}
float _GetParameter(AEffect*, VstInt32) { return 0.0f; }

// A record without parameters that processes by replacing.
void _RecordFill(AEffect& a_rRecord, AEffectDispatcherProc a_pDispatch, AEffectProcessProc a_pProcess,
                 VstInt32 a_nChannels, VstInt32 a_nId) {
  std::memset(&a_rRecord, 0, sizeof a_rRecord);
  a_rRecord.magic = kEffectMagic;
  a_rRecord.dispatcher = a_pDispatch;
  a_rRecord.setParameter = _SetParameter;
  a_rRecord.getParameter = _GetParameter;
  a_rRecord.processReplacing = a_pProcess;
  a_rRecord.numInputs = a_nChannels;
  a_rRecord.numOutputs = a_nChannels;
  a_rRecord.flags = effFlagsCanReplacing;
  a_rRecord.uniqueID = a_nId;
}

}  // namespace
#endif

#ifdef FAKE_MONO_EFFECT
namespace {
VstIntPtr _Dispatch(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }
void _Process(AEffect*, float**, float**, VstInt32) {}
}  // namespace

FAKE_EXPORT AEffect* VSTPluginMain(audioMasterCallback) {
  static AEffect record;
  _RecordFill(record, _Dispatch, _Process, 1, FourCharCode('F', 'a', 'k', 'e'));
  return &record;
}
#elif defined(FAKE_RATE_EFFECT)
namespace {
struct SRateEffect {
  AEffect record;  // first: the record's address is the instance's
  audioMasterCallback pHost;
};

VstIntPtr _Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32, VstIntPtr, void*, float) {
  if (a_nOpcode == effClose) delete reinterpret_cast<SRateEffect*>(a_pEffect);
  return 0;
}

void _Process(AEffect* a_pEffect, float**, float** a_ppOutputs, VstInt32 a_nFrames) {
  const VstIntPtr nRate =
      reinterpret_cast<SRateEffect*>(a_pEffect)->pHost(a_pEffect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f);
  const float fSample = static_cast<float>(1e-6 * static_cast<double>(nRate));
  for (int nChannel = 0; nChannel < 2; ++nChannel)
    for (VstInt32 i = 0; i < a_nFrames; ++i) a_ppOutputs[nChannel][i] = fSample;
}
}  // namespace

FAKE_EXPORT AEffect* VSTPluginMain(audioMasterCallback a_pHost) {
  auto* pInstance = new (std::nothrow) SRateEffect{};
  if (!pInstance) return nullptr;
  _RecordFill(pInstance->record, _Dispatch, _Process, 2, FourCharCode('F', 'a', 'k', 'r'));
  pInstance->pHost = a_pHost;
  return &pInstance->record;
}
#elif defined(FAKE_COPY_EFFECT)
namespace {
VstIntPtr _Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32, VstIntPtr, void*, float) {
  if (a_nOpcode == effClose) delete a_pEffect;
  return 0;
}
void _Process(AEffect*, float** a_ppInputs, float** a_ppOutputs, VstInt32 a_nFrames) {
  for (int nChannel = 0; nChannel < 2; ++nChannel)
    std::memcpy(a_ppOutputs[nChannel], a_ppInputs[nChannel], sizeof(float) * static_cast<size_t>(a_nFrames));
}
}  // namespace

// A record of its own for every instance: graviq runs more than one (the
// render's, and the one that measures the delay), and a host tells instances
// apart by their records.
FAKE_EXPORT AEffect* VSTPluginMain(audioMasterCallback) {
  auto* pRecord = new (std::nothrow) AEffect{};
  if (!pRecord) return nullptr;
  _RecordFill(*pRecord, _Dispatch, _Process, 2, FourCharCode('F', 'a', 'k', 'c'));
  return pRecord;
}
#else
FAKE_EXPORT int FakeNothingToHost() { return 0; }
#endif
