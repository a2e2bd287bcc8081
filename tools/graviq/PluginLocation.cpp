// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginLocation.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ToolError.h"

namespace Graviq {

namespace fs = std::filesystem;

namespace {

constexpr char kModuleName[] = "MavixGraviq.so";

void _AddFolders(std::vector<std::string>& a_rvszPlaces, char const* a_szVariable) {
  char const* szList = std::getenv(a_szVariable);
  if (!szList) return;
  const std::string szFolders = szList;
  size_t nStart = 0;
  while (nStart <= szFolders.size()) {
    const size_t nColon = std::min(szFolders.find(':', nStart), szFolders.size());
    // An empty entry names no folder (not the current one, unlike PATH).
    if (nColon > nStart) a_rvszPlaces.push_back((fs::path(szFolders.substr(nStart, nColon - nStart)) / kModuleName).string());
    nStart = nColon + 1;
  }
}

std::vector<std::string> _Candidates() {
  std::vector<std::string> vszPlaces;
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error) vszPlaces.push_back((exe.parent_path() / kModuleName).string());
#if defined(GRAVIQ_BUILD_ROOT_FROM_EXE) && defined(GRAVIQ_BUILT_PLUGIN_FROM_ROOT)
  // Run from its build tree, graviq hosts the plug-in built with it, found
  // from graviq's own place so that a copied or moved tree still finds its
  // own; an installed copy, with no build tree around it, goes by the
  // folders hosts search.
  if (!error) {
    const fs::path root = (exe.parent_path() / GRAVIQ_BUILD_ROOT_FROM_EXE).lexically_normal();
    std::error_code notThere;
    if (fs::exists(root / "CMakeCache.txt", notThere))
      vszPlaces.push_back((root / GRAVIQ_BUILT_PLUGIN_FROM_ROOT).lexically_normal().string());
  }
#endif
  _AddFolders(vszPlaces, "VST_PATH");
  _AddFolders(vszPlaces, "LXVST_PATH");
  if (const char* szHome = std::getenv("HOME"); szHome && *szHome) {
    vszPlaces.push_back((fs::path(szHome) / ".vst" / kModuleName).string());
    vszPlaces.push_back((fs::path(szHome) / ".lxvst" / kModuleName).string());
  }
  vszPlaces.push_back(std::string("/usr/local/lib/vst/") + kModuleName);
  vszPlaces.push_back(std::string("/usr/lib/vst/") + kModuleName);
  return vszPlaces;
}

}  // namespace

std::string PluginLocateDefault() {
  std::string szTried;
  for (std::string const& rszPlace : _Candidates()) {
    if (access(rszPlace.c_str(), R_OK) == 0) return rszPlace;
    szTried += (szTried.empty() ? "" : ", ") + rszPlace;
  }
  throw CToolError(std::string("cannot find ") + kModuleName + " (looked at " + szTried + "); name it with --plugin PATH");
}

}  // namespace Graviq
