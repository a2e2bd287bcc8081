#pragma once

// A minimal VST 2.4 host for tests: loads the built module with dlopen, calls
// its entry point with a host callback that records every call, and drives
// instances only through the AEffect record, as a workstation does.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst24/AEffect.h"

namespace MavixTest {

struct HostCall {
  AEffect* effect;
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  bool hasPtr;
  float opt;
};

class CPluginHost {
 public:
  explicit CPluginHost(const std::string& a_szPath = MAVIX_PLUGIN_PATH);
  ~CPluginHost();  // closes instances still open, then unloads
  CPluginHost(const CPluginHost&) = delete;
  CPluginHost& operator=(const CPluginHost&) = delete;

  // A new instance, or null when the entry point refuses. The version the
  // host reports to the version query can be set beforehand.
  AEffect* Create();
  void Close(AEffect* a_pEffect);  // the close opcode

  VstIntPtr Dispatch(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex = 0,
                     VstIntPtr a_nValue = 0, void* a_pPtr = nullptr, float a_fOpt = 0.0f);
  // Announces rate and block size and resumes, as hosts do before processing.
  void Prepare(AEffect* a_pEffect, float a_fRate, int a_nBlock);
  void Process(AEffect* a_pEffect, float* a_pLeft, float* a_pRight, int a_nFrames);
  void Process(AEffect* a_pEffect, std::vector<float>& a_rLeft, std::vector<float>& a_rRight);

  std::string ParamText(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex);

  std::vector<HostCall> Calls() const;
  std::vector<HostCall> CallsWith(VstInt32 a_nOpcode) const;
  void ClearCalls();

  void* Symbol(const char* a_szName) const;
  VstIntPtr versionAnswer = 2400;
  // What the host answers to the size-window request.
  VstIntPtr sizeWindowAnswer = 1;

 private:
  static VstIntPtr _Callback(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex,
                             VstIntPtr a_nValue, void* a_pPtr, float a_fOpt);

  void* _pModule = nullptr;
  AEffect* (*_pEntry)(audioMasterCallback) = nullptr;
  mutable std::mutex _mutex;
  std::vector<HostCall> _calls;
  std::vector<AEffect*> _open;
};

}  // namespace MavixTest
