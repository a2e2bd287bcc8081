// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginHost.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace MavixTest {

// Loads the plug-in module and drives its instances through the function pointers in their AEffect
// records, while HostCall logs what they ask in return. An instance made by Create stays in _open
// until Close or a dispatched effClose takes it out, so the destructor closes only the leftovers.
// The mutex guards the call log alone; _open has no lock, so creating and closing must not
// overlap.
CPluginHost::CPluginHost(const std::string& a_szPath) {
  std::string szError;
  _pModule = Mavix::Host::CPluginModule::Load(a_szPath, szError);
  if (!_pModule) throw std::runtime_error(a_szPath + ": " + szError);
}

CPluginHost::~CPluginHost() {
  // Walks a copy, because Close erases from _open. The module is a member and so outlives this
  // body, which keeps the plug-in's code loaded for effClose.
  for (AEffect* pEffect : std::vector<AEffect*>(_open)) Close(pEffect);
}

AEffect* CPluginHost::Create() {
  AEffect* pEffect = _pModule->EffectCreate(*this, &_recordAsCreated);
  if (pEffect) _open.push_back(pEffect);
  return pEffect;
}

void CPluginHost::Close(AEffect* a_pEffect) {
  _open.erase(std::remove(_open.begin(), _open.end(), a_pEffect), _open.end());
  a_pEffect->dispatcher(a_pEffect, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr CPluginHost::Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex,
                                VstIntPtr a_nValue, void* a_pPtr, float a_fOpt) {
  // A close sent as a plain opcode must also leave _open, or the destructor would close the same
  // instance again.
  if (a_nOpcode == effClose) {
    _open.erase(std::remove(_open.begin(), _open.end(), a_pEffect), _open.end());
  }
  return a_pEffect->dispatcher(a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt);
}

void CPluginHost::Process(AEffect* a_pEffect, float* a_pLeft, float* a_pRight, int a_nFrames) {
  // One pointer array serves as inputs and outputs, so the plug-in works in place.
  float* apIO[2] = {a_pLeft, a_pRight};
  a_pEffect->processReplacing(a_pEffect, apIO, apIO, a_nFrames);
}

void CPluginHost::Process(AEffect* a_pEffect, std::vector<float>& a_rLeft,
                          std::vector<float>& a_rRight) {
  // The left channel sets the frame count; the right must hold at least as many.
  Process(a_pEffect, a_rLeft.data(), a_rRight.data(), static_cast<int>(a_rLeft.size()));
}

std::string CPluginHost::ParamText(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex) {
  char sz[64];
  // The filler makes a missing terminator visible: text the plug-in leaves unterminated runs on in
  // 0x7f up to the final zero.
  std::memset(sz, 0x7f, sizeof sz);
  sz[sizeof sz - 1] = 0;
  Dispatch(a_pEffect, a_nOpcode, a_nIndex, 0, sz);
  return std::string(sz);
}

std::vector<SHostCall> CPluginHost::Calls() const {
  std::lock_guard lock(_mutex);
  return _calls;
}

std::vector<SHostCall> CPluginHost::CallsWith(VstInt32 a_nOpcode) const {
  std::vector<SHostCall> result;
  for (const SHostCall& call : Calls())
    if (call.nOpcode == a_nOpcode) result.push_back(call);
  return result;
}

void CPluginHost::ClearCalls() {
  std::lock_guard lock(_mutex);
  _calls.clear();
}

// Records every call; answers the version query and the size-window request
// as set, and nothing else.
VstIntPtr CPluginHost::HostCall(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue,
                                void* a_pPtr, float a_fOpt) {
  {
    // The lock ends before the answer is chosen. The pointer is logged only as present or absent,
    // so no log entry refers to the caller's memory.
    std::lock_guard lock(_mutex);
    _calls.push_back({a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr != nullptr, a_fOpt});
  }
  switch (a_nOpcode) {
    case audioMasterVersion: return nVersionAnswer;
    case audioMasterSizeWindow: return nSizeWindowAnswer;
    default: return 0;
  }
}

}  // namespace MavixTest
