// SPDX-License-Identifier: GPL-3.0-or-later
#include "Version.h"

#include <cstdio>

#include "ParamModel.h"
#include "PluginHost.h"
#include "Session.h"
#include "StateFiles.h"
#include "product/ProductConstants.h"

namespace Graviq {

int CommandVersion(SCommandLine const& a_rLine) {
  std::printf("graviq %s\n", Mavix::APP::RELEASE);
  std::fflush(stdout);  // before any error about finding or loading the plug-in
  CSession session(a_rLine);
  std::unique_ptr<CPluginInstance> pPlugin = session.InstanceConfigured();
  const VstInt32 nVendorVersion = pPlugin->VendorVersion();
  std::printf("plug-in %s\n", session.PluginPath().c_str());
  std::printf("  name       %s\n", TextTrimmed(pPlugin->EffectName()).c_str());
  std::printf("  vendor     %s\n", TextTrimmed(pPlugin->VendorName()).c_str());
  std::printf("  product    %s\n", TextTrimmed(pPlugin->ProductName()).c_str());
  std::printf("  unique ID  %s (0x%08X)\n", PluginIdText(static_cast<uint32_t>(pPlugin->UniqueID())).c_str(),
              static_cast<unsigned>(pPlugin->UniqueID()));
  // Plug-ins that do not answer the vendor-version query carry their version in the record.
  std::printf("  version    %d\n", static_cast<int>(nVendorVersion ? nVendorVersion : pPlugin->RecordVersion()));
  return 0;
}

}  // namespace Graviq
