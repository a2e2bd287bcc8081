#include "PluginHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace MavixTest {

namespace {
// The callback is a plain function: it finds its host through this pointer.
// One host object lives at a time in a test process.
CPluginHost* s_pHost = nullptr;
}  // namespace

CPluginHost::CPluginHost(const std::string& a_szPath) {
  _pModule = dlopen(a_szPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!_pModule) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  _pEntry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(_pModule, "VSTPluginMain"));
  if (!_pEntry) throw std::runtime_error("no VSTPluginMain");
  s_pHost = this;
}

CPluginHost::~CPluginHost() {
  for (AEffect* pEffect : std::vector<AEffect*>(_open)) Close(pEffect);
  if (_pModule) dlclose(_pModule);
  if (s_pHost == this) s_pHost = nullptr;
}

AEffect* CPluginHost::Create() {
  AEffect* pEffect = _pEntry(&_Callback);
  if (pEffect) _open.push_back(pEffect);
  return pEffect;
}

void CPluginHost::Close(AEffect* a_pEffect) {
  _open.erase(std::remove(_open.begin(), _open.end(), a_pEffect), _open.end());
  a_pEffect->dispatcher(a_pEffect, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr CPluginHost::Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex,
                                VstIntPtr a_nValue, void* a_pPtr, float a_fOpt) {
  if (a_nOpcode == effClose) {
    _open.erase(std::remove(_open.begin(), _open.end(), a_pEffect), _open.end());
  }
  return a_pEffect->dispatcher(a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt);
}

void CPluginHost::Prepare(AEffect* a_pEffect, float a_fRate, int a_nBlock) {
  Dispatch(a_pEffect, effSetSampleRate, 0, 0, nullptr, a_fRate);
  Dispatch(a_pEffect, effSetBlockSize, 0, a_nBlock);
  Dispatch(a_pEffect, effMainsChanged, 0, 1);
}

void CPluginHost::Process(AEffect* a_pEffect, float* a_pLeft, float* a_pRight, int a_nFrames) {
  float* apIO[2] = {a_pLeft, a_pRight};
  a_pEffect->processReplacing(a_pEffect, apIO, apIO, a_nFrames);
}

void CPluginHost::Process(AEffect* a_pEffect, std::vector<float>& a_rLeft,
                          std::vector<float>& a_rRight) {
  Process(a_pEffect, a_rLeft.data(), a_rRight.data(), static_cast<int>(a_rLeft.size()));
}

std::string CPluginHost::ParamText(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex) {
  char sz[64];
  std::memset(sz, 0x7f, sizeof sz);
  sz[sizeof sz - 1] = 0;
  Dispatch(a_pEffect, a_nOpcode, a_nIndex, 0, sz);
  return std::string(sz);
}

std::vector<HostCall> CPluginHost::Calls() const {
  std::lock_guard lock(_mutex);
  return _calls;
}

std::vector<HostCall> CPluginHost::CallsWith(VstInt32 a_nOpcode) const {
  std::vector<HostCall> result;
  for (const HostCall& call : Calls())
    if (call.opcode == a_nOpcode) result.push_back(call);
  return result;
}

void CPluginHost::ClearCalls() {
  std::lock_guard lock(_mutex);
  _calls.clear();
}

void* CPluginHost::Symbol(const char* a_szName) const { return dlsym(_pModule, a_szName); }

VstIntPtr CPluginHost::_Callback(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex,
                                 VstIntPtr a_nValue, void* a_pPtr, float a_fOpt) {
  CPluginHost* pHost = s_pHost;
  if (!pHost) return 0;
  {
    std::lock_guard lock(pHost->_mutex);
    pHost->_calls.push_back({a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr != nullptr, a_fOpt});
  }
  switch (a_nOpcode) {
    case audioMasterVersion:
      return pHost->versionAnswer;
    case audioMasterSizeWindow:
      return pHost->sizeWindowAnswer;
    default:
      return 0;
  }
}

}  // namespace MavixTest
