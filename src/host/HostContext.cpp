// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/HostContext.h"

#include <algorithm>
#include <cstring>

#include "host/PluginModule.h"

namespace Mavix::Host {

namespace {

// Vendor and product texts fit the 64 characters the interface allows.
VstIntPtr _TextAnswer(const std::string& a_rszText, void* a_pPtr) {
  if (!a_pPtr) return 0;
  char* szOut = static_cast<char*>(a_pPtr);
  // At most 63 characters are copied, so the terminating zero still lies within 64 bytes; a longer
  // text is cut.
  const size_t cb = std::min<size_t>(a_rszText.size(), 63);
  std::memcpy(szOut, a_rszText.data(), cb);
  szOut[cb] = '\0';
  return 1;
}

}  // namespace

// The instance pointer is left unused, so the version query made with a null one is answered like
// later calls.
VstIntPtr CHostContext::HostCall(AEffect*, VstInt32 a_nOpcode, VstInt32, VstIntPtr, void* a_pPtr, float) {
  switch (a_nOpcode) {
    case audioMasterVersion: return nVersionAnswer;
    case audioMasterGetSampleRate: return static_cast<VstIntPtr>(fSampleRate);
    case audioMasterGetBlockSize: return nBlockSize;
    case audioMasterGetCurrentProcessLevel: return nProcessLevel;
    case audioMasterGetVendorString: return _TextAnswer(szVendor, a_pPtr);
    case audioMasterGetProductString: return _TextAnswer(szProduct, a_pPtr);
    default: return 0;
  }
}

void Prepare(AEffect* a_pEffect, float a_fRate, int a_nBlockSize) {
  // The context takes the new values before the plug-in is told, so a plug-in that asks for them
  // from inside these calls already gets them. Without a context the calls still go out.
  if (CHostContext* pContext = CPluginModule::ContextOf(a_pEffect)) {
    pContext->fSampleRate = a_fRate;
    pContext->nBlockSize = a_nBlockSize;
  }
  a_pEffect->dispatcher(a_pEffect, effSetSampleRate, 0, 0, nullptr, a_fRate);
  a_pEffect->dispatcher(a_pEffect, effSetBlockSize, 0, a_nBlockSize, nullptr, 0.0f);
  a_pEffect->dispatcher(a_pEffect, effMainsChanged, 0, 1, nullptr, 0.0f);
}

}  // namespace Mavix::Host
