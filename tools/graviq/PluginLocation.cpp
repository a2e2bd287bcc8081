#include "PluginLocation.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ToolError.h"

namespace Graviq {

namespace {

constexpr char kModuleName[] = "MavixGraviq.so";

std::vector<std::string> _Candidates() {
  std::vector<std::string> vszPlaces;
  std::error_code cError;
  const std::filesystem::path cExe = std::filesystem::read_symlink("/proc/self/exe", cError);
  if (!cError) vszPlaces.push_back((cExe.parent_path() / kModuleName).string());
#ifdef GRAVIQ_BUILT_PLUGIN_PATH
  vszPlaces.push_back(GRAVIQ_BUILT_PLUGIN_PATH);
#endif
  if (const char* szHome = std::getenv("HOME"); szHome && *szHome)
    vszPlaces.push_back((std::filesystem::path(szHome) / ".vst" / kModuleName).string());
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
