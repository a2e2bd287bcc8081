// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/PluginModule.h"

#include <dlfcn.h>

#include <filesystem>

namespace Mavix::Host {

namespace {

// The context of the entry point call running on this thread: the plug-in
// calls its host (the version query, calls from its constructor) before the
// host holds the record in which it keeps its context.
thread_local CHostContext* t_pCreating = nullptr;

VstIntPtr _Callback(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue, void* a_pPtr,
                    float a_fOpt) {
  CHostContext* pContext = CPluginModule::ContextOf(a_pEffect);
  if (!pContext) pContext = t_pCreating;
  return pContext ? pContext->HostCall(a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt) : 0;
}

}  // namespace

CPluginModule::CPluginModule(std::string a_szPath, void* a_pHandle, AEffect* (*a_pEntry)(audioMasterCallback))
    : _szPath(std::move(a_szPath)), _pHandle(a_pHandle), _pEntry(a_pEntry) {}

std::unique_ptr<CPluginModule> CPluginModule::Load(const std::string& a_rszPath, std::string& a_rszError) {
  // A name without a folder is a file here, not a library for the loader to search.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(a_rszPath, error);
  void* pHandle = dlopen(error ? a_rszPath.c_str() : path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!pHandle) {
    const char* szWhy = dlerror();
    a_rszError = szWhy ? szWhy : "unknown reason";
    return nullptr;
  }
  void* pSymbol = dlsym(pHandle, "VSTPluginMain");
  if (!pSymbol) pSymbol = dlsym(pHandle, "main");
  if (!pSymbol) {
    dlclose(pHandle);
    a_rszError = "not a VST 2.4 plug-in (no entry point VSTPluginMain)";
    return nullptr;
  }
  auto pEntry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(pSymbol);
  return std::unique_ptr<CPluginModule>(new CPluginModule(a_rszPath, pHandle, pEntry));
}

CPluginModule::~CPluginModule() { dlclose(_pHandle); }

AEffect* CPluginModule::EffectCreate(CHostContext& a_rContext, AEffect* a_pAsReturned) {
  CHostContext* const pOuter = t_pCreating;
  t_pCreating = &a_rContext;
  AEffect* pEffect = _pEntry(&_Callback);
  t_pCreating = pOuter;
  if (pEffect && a_pAsReturned) *a_pAsReturned = *pEffect;
  if (pEffect && pEffect->magic == kEffectMagic) pEffect->resvd1 = reinterpret_cast<VstIntPtr>(&a_rContext);
  return pEffect;
}

CHostContext* CPluginModule::ContextOf(const AEffect* a_pEffect) {
  return a_pEffect ? reinterpret_cast<CHostContext*>(a_pEffect->resvd1) : nullptr;
}

void* CPluginModule::Symbol(const char* a_szName) const { return dlsym(_pHandle, a_szName); }

}  // namespace Mavix::Host
