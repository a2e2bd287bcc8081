// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginHost.h"

#include <cstring>

#include "ToolError.h"

namespace Graviq {

namespace {

// What the plug-in hears of its host: graviq renders offline; rate and block
// size come from Start through Mavix::Host::Prepare.
std::unique_ptr<Mavix::Host::CHostContext> _OfflineHost() {
  auto pHost = std::make_unique<Mavix::Host::CHostContext>();
  pHost->nProcessLevel = kVstProcessLevelOffline;
  pHost->szProduct = "graviq";
  return pHost;
}

}  // namespace

CPluginModule::CPluginModule(std::string const& a_rszPath) {
  std::string szWhy;
  _pModule = Mavix::Host::CPluginModule::Load(a_rszPath, szWhy);
  if (!_pModule) throw CToolError("cannot load plug-in " + a_rszPath + ": " + szWhy);
}

// The magic number is checked before the instance exists, because the instance's destructor calls
// the effect's dispatcher. From then on the instance owns the effect, and a refusal further down
// still closes it on the way out.
std::unique_ptr<CPluginInstance> CPluginModule::InstanceCreate() {
  std::unique_ptr<Mavix::Host::CHostContext> pHost = _OfflineHost();
  AEffect* pEffect = _pModule->EffectCreate(*pHost);
  if (!pEffect || pEffect->magic != kEffectMagic)
    throw CToolError("cannot load plug-in " + Path() + ": its entry point returned no VST 2.4 effect");
  std::unique_ptr<CPluginInstance> pInstance(new CPluginInstance(std::move(pHost), pEffect));
  // Opened before the channel counts and flags are read, so a plug-in that settles them on opening
  // is judged by its final values.
  pEffect->dispatcher(pEffect, effOpen, 0, 0, nullptr, 0.0f);
  const bool bSynth = (pEffect->flags & effFlagsIsSynth) != 0;
  if (pEffect->numInputs != 2 || pEffect->numOutputs != 2 || bSynth)
    throw CToolError("plug-in " + Path() + " is not a stereo effect (" + std::to_string(pEffect->numInputs) +
                     " inputs, " + std::to_string(pEffect->numOutputs) + " outputs" +
                     (bSynth ? ", an instrument" : "") + ")");
  if (!(pEffect->flags & effFlagsCanReplacing) || !pEffect->processReplacing)
    throw CToolError("plug-in " + Path() + " does not offer replacing processing");
  return pInstance;
}

// Stop comes first because the effect has to be suspended before it is closed. The members are
// destroyed after this body, so the host context is still there to answer calls made during the
// close.
CPluginInstance::~CPluginInstance() {
  Stop();
  _pEffect->dispatcher(_pEffect, effClose, 0, 0, nullptr, 0.0f);
}

std::string CPluginInstance::_Text(VstInt32 a_nOpcode, int a_nIndex) const {
  // Generous room: some plug-ins write past the 8 characters the interface allows.
  char szBuffer[256] = {};
  _pEffect->dispatcher(_pEffect, a_nOpcode, a_nIndex, 0, szBuffer, 0.0f);
  // The length is capped at 255, so a text that fills the buffer without a terminator is still
  // read within bounds.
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
  // The index selects the chunk: 1 for the current program, 0 for the whole bank. The plug-in
  // points pData at memory of its own and returns the size in bytes.
  const VstIntPtr nSize = _pEffect->dispatcher(_pEffect, effGetChunk, a_bPreset ? 1 : 0, 0, &pData, 0.0f);
  // No data gives an empty vector, which ChunkSet in turn refuses without calling the plug-in.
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

// Stops a running instance first, so a new rate or block size is announced while it is suspended.
// It must come before Process, which relies on the scratch buffer sized here.
void CPluginInstance::Start(double a_fRate, int a_nMaxBlock) {
  Stop();
  _nMaxBlock = a_nMaxBlock;
  Mavix::Host::Prepare(_pEffect, static_cast<float>(a_fRate), a_nMaxBlock);
  _pEffect->dispatcher(_pEffect, effStartProcess, 0, 0, nullptr, 0.0f);
  // One buffer holds both channels, the right one starting at a_nMaxBlock: for blocks of 512 it
  // has 1024 floats.
  _vfScratchIn.assign(2 * static_cast<size_t>(a_nMaxBlock), 0.0f);
  _bRunning = true;
}

// Undoes Start in reverse, ending the processing before the suspend. Without a running instance it
// does nothing, so Start and the destructor can call it unconditionally.
void CPluginInstance::Stop() {
  if (!_bRunning) return;
  _pEffect->dispatcher(_pEffect, effStopProcess, 0, 0, nullptr, 0.0f);
  _pEffect->dispatcher(_pEffect, effMainsChanged, 0, 0, nullptr, 0.0f);
  _bRunning = false;
}

// a_nFrames must not exceed the block size given to Start: a longer left channel would run into
// the right half of the scratch buffer, and a longer right one past its end.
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
