#include "PluginHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

#include "ToolError.h"

namespace Graviq {

namespace {

// Host opcodes that plug-ins commonly ask besides the version; numbers from
// the published VST 2.4 interface.
constexpr VstInt32 kAudioMasterCurrentId = 2;
constexpr VstInt32 kAudioMasterGetSampleRate = 16;
constexpr VstInt32 kAudioMasterGetBlockSize = 17;
constexpr VstInt32 kAudioMasterGetCurrentProcessLevel = 23;
constexpr VstInt32 kAudioMasterGetVendorString = 32;
constexpr VstInt32 kAudioMasterGetProductString = 33;
constexpr VstIntPtr kProcessLevelOffline = 4;

// The callback has no context pointer of its own to find the instance by, so
// it answers with the last rate and block size announced; batch workers
// announce theirs from several threads.
std::atomic<double> g_fHostRate = 44100.0;
std::atomic<int> g_nHostBlock = 512;

VstIntPtr _HostCallback(AEffect*, VstInt32 a_nOpcode, VstInt32, VstIntPtr, void* a_pPtr, float) {
  switch (a_nOpcode) {
    case audioMasterVersion: return kVstVersion;
    case kAudioMasterCurrentId: return 0;
    case kAudioMasterGetSampleRate: return static_cast<VstIntPtr>(g_fHostRate.load());
    case kAudioMasterGetBlockSize: return g_nHostBlock;
    case kAudioMasterGetCurrentProcessLevel: return kProcessLevelOffline;
    case kAudioMasterGetVendorString:
      if (a_pPtr) std::strcpy(static_cast<char*>(a_pPtr), "Orvane");
      return 1;
    case kAudioMasterGetProductString:
      if (a_pPtr) std::strcpy(static_cast<char*>(a_pPtr), "graviq");
      return 1;
    default: return 0;  // automation reports, edit gestures, window sizes: nothing to do offline
  }
}

}  // namespace

CPluginModule::CPluginModule(std::string const& a_rszPath) : _szPath(a_rszPath) {
  // A name without a folder is a file here, not a library for the loader to search.
  std::error_code cError;
  const std::filesystem::path cPath = std::filesystem::absolute(a_rszPath, cError);
  _pModule = dlopen(cError ? a_rszPath.c_str() : cPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!_pModule) {
    const char* szWhy = dlerror();
    throw CToolError("cannot load plug-in " + a_rszPath + ": " + (szWhy ? szWhy : "unknown reason"));
  }
  void* pSymbol = dlsym(_pModule, "VSTPluginMain");
  if (!pSymbol) pSymbol = dlsym(_pModule, "main");
  if (!pSymbol) {
    dlclose(_pModule);
    throw CToolError("cannot load plug-in " + a_rszPath + ": not a VST 2.4 plug-in (no entry point VSTPluginMain)");
  }
  _pEntry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(pSymbol);
}

CPluginModule::~CPluginModule() {
  if (_pModule) dlclose(_pModule);
}

std::unique_ptr<CPluginInstance> CPluginModule::InstanceCreate() {
  AEffect* pEffect = _pEntry(_HostCallback);
  if (!pEffect || pEffect->magic != kEffectMagic)
    throw CToolError("cannot load plug-in " + _szPath + ": its entry point returned no VST 2.4 effect");
  std::unique_ptr<CPluginInstance> pInstance(new CPluginInstance(pEffect));
  pEffect->dispatcher(pEffect, effOpen, 0, 0, nullptr, 0.0f);
  const bool bSynth = (pEffect->flags & effFlagsIsSynth) != 0;
  if (pEffect->numInputs != 2 || pEffect->numOutputs != 2 || bSynth)
    throw CToolError("plug-in " + _szPath + " is not a stereo effect (" + std::to_string(pEffect->numInputs) +
                     " inputs, " + std::to_string(pEffect->numOutputs) + " outputs" +
                     (bSynth ? ", an instrument" : "") + ")");
  if (!(pEffect->flags & effFlagsCanReplacing) || !pEffect->processReplacing)
    throw CToolError("plug-in " + _szPath + " does not offer replacing processing");
  return pInstance;
}

CPluginInstance::~CPluginInstance() {
  Stop();
  _pEffect->dispatcher(_pEffect, effClose, 0, 0, nullptr, 0.0f);
}

std::string CPluginInstance::_Text(VstInt32 a_nOpcode, int a_nIndex) const {
  // Generous room: some plug-ins write past the 8 characters the interface allows.
  char szBuffer[256] = {};
  _pEffect->dispatcher(_pEffect, a_nOpcode, a_nIndex, 0, szBuffer, 0.0f);
  return std::string(szBuffer, strnlen(szBuffer, sizeof szBuffer - 1));
}

std::string CPluginInstance::ParamName(int a_nIndex) const { return _Text(effGetParamName, a_nIndex); }
std::string CPluginInstance::ParamUnit(int a_nIndex) const { return _Text(effGetParamLabel, a_nIndex); }
std::string CPluginInstance::ParamDisplay(int a_nIndex) const { return _Text(effGetParamDisplay, a_nIndex); }
std::string CPluginInstance::EffectName() const { return _Text(effGetEffectName, 0); }
std::string CPluginInstance::VendorName() const { return _Text(effGetVendorString, 0); }
std::string CPluginInstance::ProductName() const { return _Text(effGetProductString, 0); }
VstInt32 CPluginInstance::VendorVersion() const {
  return static_cast<VstInt32>(_pEffect->dispatcher(_pEffect, effGetVendorVersion, 0, 0, nullptr, 0.0f));
}

float CPluginInstance::ParamGet(int a_nIndex) const { return _pEffect->getParameter(_pEffect, a_nIndex); }
void CPluginInstance::ParamSet(int a_nIndex, float a_fValue) { _pEffect->setParameter(_pEffect, a_nIndex, a_fValue); }

std::vector<unsigned char> CPluginInstance::ChunkGet(bool a_bPreset) {
  void* pData = nullptr;
  const VstIntPtr nSize = _pEffect->dispatcher(_pEffect, effGetChunk, a_bPreset ? 1 : 0, 0, &pData, 0.0f);
  if (nSize <= 0 || !pData) return {};
  auto const* pBytes = static_cast<unsigned char const*>(pData);
  return std::vector<unsigned char>(pBytes, pBytes + nSize);
}

bool CPluginInstance::ChunkSet(std::vector<unsigned char> const& a_rvData, bool a_bPreset) {
  if (a_rvData.empty()) return false;
  // The plug-in may keep the pointer only for the call; hand it a copy of its own anyway.
  std::vector<unsigned char> vCopy = a_rvData;
  return _pEffect->dispatcher(_pEffect, effSetChunk, a_bPreset ? 1 : 0, static_cast<VstIntPtr>(vCopy.size()),
                              vCopy.data(), 0.0f) != 0;
}

void CPluginInstance::Start(double a_fRate, int a_nMaxBlock) {
  Stop();
  g_fHostRate = a_fRate;
  g_nHostBlock = a_nMaxBlock;
  _nMaxBlock = a_nMaxBlock;
  _pEffect->dispatcher(_pEffect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(a_fRate));
  _pEffect->dispatcher(_pEffect, effSetBlockSize, 0, a_nMaxBlock, nullptr, 0.0f);
  _pEffect->dispatcher(_pEffect, effMainsChanged, 0, 1, nullptr, 0.0f);
  _pEffect->dispatcher(_pEffect, effStartProcess, 0, 0, nullptr, 0.0f);
  _vfScratchIn.assign(2 * static_cast<size_t>(a_nMaxBlock), 0.0f);
  _bRunning = true;
}

void CPluginInstance::Stop() {
  if (!_bRunning) return;
  _pEffect->dispatcher(_pEffect, effStopProcess, 0, 0, nullptr, 0.0f);
  _pEffect->dispatcher(_pEffect, effMainsChanged, 0, 0, nullptr, 0.0f);
  _bRunning = false;
}

void CPluginInstance::Process(float const* a_pInLeft, float const* a_pInRight, float* a_pOutLeft,
                              float* a_pOutRight, int a_nFrames) {
  // Plug-ins may write their inputs; keep the caller's buffers untouched.
  const size_t cbBlock = sizeof(float) * static_cast<size_t>(a_nFrames);
  float* pInLeft = _vfScratchIn.data();
  float* pInRight = pInLeft + _nMaxBlock;
  std::memcpy(pInLeft, a_pInLeft, cbBlock);
  std::memcpy(pInRight, a_pInRight, cbBlock);
  float* ppInputs[2] = {pInLeft, pInRight};
  float* ppOutputs[2] = {a_pOutLeft, a_pOutRight};
  _pEffect->processReplacing(_pEffect, ppInputs, ppOutputs, a_nFrames);
}

}  // namespace Graviq
