// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/vst24/AEffect.h"

namespace Mavix::Host {

// What one host answers to the calls its plug-in instances make through the
// host callback. Each host object has its own; the callback finds it through
// the instance's effect record (see CPluginModule), so any number of hosts
// may live side by side in one process.
class CHostContext {
 public:
  CHostContext() = default;
  virtual ~CHostContext() = default;
  CHostContext(const CHostContext&) = delete;
  CHostContext& operator=(const CHostContext&) = delete;

  // One call of a plug-in to its host. a_pEffect is null for the version
  // query that the entry point makes before an instance exists. The default
  // answers the version, the rate and block size last prepared, the process
  // level and the host's names, and 0 to everything else (automation
  // reports, edit gestures, window sizes).
  virtual VstIntPtr HostCall(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue,
                             void* a_pPtr, float a_fOpt);

  VstIntPtr nVersionAnswer = kVstVersion;
  VstIntPtr nProcessLevel = kVstProcessLevelRealtime;
  std::string szVendor = "Orvane";
  std::string szProduct = "Mavix host";
  // Set by Prepare.
  float fSampleRate = 44100.0f;
  int nBlockSize = 512;
};

// Announces rate and largest block and resumes the instance, as hosts do
// before processing; the instance's host context answers with them from then on.
void Prepare(AEffect* a_pEffect, float a_fRate, int a_nBlockSize);

}  // namespace Mavix::Host
