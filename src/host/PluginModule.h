// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "host/HostContext.h"

namespace Mavix::Host {

// A VST 2.4 plug-in module loaded with dlopen, whose entry point creates
// instances driven only through their effect records, as a workstation does.
class CPluginModule {
 public:
  // Null, with the reason in a_rszError, when the file does not load or has
  // no entry point (VSTPluginMain, or main for older modules).
  static std::unique_ptr<CPluginModule> Load(const std::string& a_rszPath, std::string& a_rszError);
  ~CPluginModule();
  CPluginModule(const CPluginModule&) = delete;
  CPluginModule& operator=(const CPluginModule&) = delete;

  // Calls the entry point on behalf of a_rContext, which must outlive the
  // instance. Calls made while the entry point runs reach a_rContext through
  // the thread that runs it; afterwards the record's resvd1, which VST 2.4
  // leaves to the host, points to it. Null when the entry point refuses; the
  // record is then as the entry point returned it. a_pAsReturned, when
  // given, receives a copy of the record before the host writes to it.
  AEffect* EffectCreate(CHostContext& a_rContext, AEffect* a_pAsReturned = nullptr);
  // The host context of an instance that EffectCreate made.
  static CHostContext* ContextOf(const AEffect* a_pEffect);

  void* Symbol(const char* a_szName) const;
  const std::string& Path() const { return _szPath; }

 private:
  CPluginModule(std::string a_szPath, void* a_pHandle, AEffect* (*a_pEntry)(audioMasterCallback));

  std::string _szPath;
  void* _pHandle = nullptr;
  AEffect* (*_pEntry)(audioMasterCallback) = nullptr;
};

}  // namespace Mavix::Host
