// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test host: the host library's module and host context, with a
// callback that records every call, driving instances only through the
// AEffect record, as a workstation does.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/PluginModule.h"

namespace MavixTest {

struct SHostCall {
  AEffect* pEffect;
  VstInt32 nOpcode;
  VstInt32 nIndex;
  VstIntPtr nValue;
  bool bHasPtr;
  float fOpt;
};

class CPluginHost : public Mavix::Host::CHostContext {
 public:
  explicit CPluginHost(const std::string& a_szPath = MAVIX_PLUGIN_PATH);
  ~CPluginHost() override;  // closes instances still open, then unloads

  // A new instance, or null when the entry point refuses. The version the
  // host reports to the version query can be set beforehand.
  AEffect* Create();
  // The record of the last instance as the entry point returned it, before
  // the host kept its context in it.
  const AEffect& RecordAsCreated() const { return _recordAsCreated; }
  void Close(AEffect* a_pEffect);  // the close opcode

  VstIntPtr Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex = 0,
                     VstIntPtr a_nValue = 0, void* a_pPtr = nullptr, float a_fOpt = 0.0f);
  void Prepare(AEffect* a_pEffect, float a_fRate, int a_nBlock) { Mavix::Host::Prepare(a_pEffect, a_fRate, a_nBlock); }
  void Process(AEffect* a_pEffect, float* a_pLeft, float* a_pRight, int a_nFrames);
  void Process(AEffect* a_pEffect, std::vector<float>& a_rLeft, std::vector<float>& a_rRight);

  std::string ParamText(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex);

  std::vector<SHostCall> Calls() const;
  std::vector<SHostCall> CallsWith(VstInt32 a_nOpcode) const;
  void ClearCalls();

  void* Symbol(const char* a_szName) const { return _pModule->Symbol(a_szName); }
  // What the host answers to the size-window request.
  VstIntPtr nSizeWindowAnswer = 1;

  VstIntPtr HostCall(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue, void* a_pPtr,
                     float a_fOpt) override;

 private:
  std::unique_ptr<Mavix::Host::CPluginModule> _pModule;
  AEffect _recordAsCreated{};
  mutable std::mutex _mutex;
  std::vector<SHostCall> _calls;
  std::vector<AEffect*> _open;
};

}  // namespace MavixTest
