// SPDX-License-Identifier: GPL-3.0-or-later
// Folders, launching, the open-file dialog and the executable path, served by
// the XDG conventions and by programs started with an argument vector.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/Assert.h"
#include "foundation/services/FilesInternal.h"
#include "foundation/Process_linux.h"

namespace Mavix::Utils::Files {

namespace {

// Finds the user's folders, the temporary folder and the running executable, creates directories
// and opens files in their default application. The three user folder getters share one lookup,
// which tries its sources in turn and takes the first usable answer. Nothing is cached, so a
// changed environment or configuration shows on the next call. An unset variable and an empty one
// are treated alike.
StrA _Environment(const char* a_szName) {
  const char* szValue = std::getenv(a_szName);
  return szValue != nullptr ? StrA(szValue) : StrA();
}

// The size test keeps the root: "/music//" becomes "/music", but "/" stays "/".
StrA _WithoutTrailingSlashes(StrA a_szPath) {
  while (a_szPath.size() > 1 && a_szPath.back() == '/') a_szPath.pop_back();
  return a_szPath;
}

StrA _HomeFolder() {
  StrA szHome = _Environment("HOME");
  if (!szHome) {
    std::vector<char> vBuffer(16384);
    passwd entry{};
    passwd* pEntry = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; only the null pEntry tells that case
    // apart.
    if (getpwuid_r(getuid(), &entry, vBuffer.data(), vBuffer.size(), &pEntry) == 0 &&
        pEntry != nullptr && pEntry->pw_dir != nullptr) {
      // pw_dir points into vBuffer, so the text is copied while the buffer still exists.
      szHome = pEntry->pw_dir;
    }
  }
  return _WithoutTrailingSlashes(szHome);
}

// As xdg-user-dir resolves it: the user's user-dirs.dirs first, then a
// variable of the same name in the environment, then the home folder's
// default subfolder.
StrA _UserDir(const StrA& a_rszKey, const char* a_szDefaultName) {
  const StrA szHome = _HomeFolder();
  StrA szConfigHome = _Environment("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored in favour of ".config" in the home folder; with no home
  // either, the file lookup is skipped.
  if (!szConfigHome || szConfigHome[0] != '/') szConfigHome = szHome ? szHome + "/.config" : StrA();
  if (szConfigHome) {
    StrA szConfig;
    szConfig.FromFile(szConfigHome + "/user-dirs.dirs");
    const StrA szFolder = _UserDirFromConfig(szConfig, a_rszKey, szHome);
    if (szFolder) return szFolder;
  }
  const StrA szFromEnvironment = _Environment(a_rszKey.c_str());
  if (szFromEnvironment && szFromEnvironment[0] == '/')
    return _WithoutTrailingSlashes(szFromEnvironment);
  // The default folder is only named, not checked for existence.
  return szHome ? szHome + "/" + a_szDefaultName : StrA();
}

}  // namespace

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool _IsExistsFile(const StrA& a_rszPath) {
  struct stat fileStatus {};
  return stat(a_rszPath.c_str(), &fileStatus) == 0;
}

StrA GetDirDesktop() { return _UserDir("XDG_DESKTOP_DIR", "Desktop"); }
StrA GetDirMusic() { return _UserDir("XDG_MUSIC_DIR", "Music"); }
StrA GetDirDocuments() { return _UserDir("XDG_DOCUMENTS_DIR", "Documents"); }

StrA GetDirTemp() {
  StrA szTemp = _Environment("TMPDIR");
  if (!szTemp || szTemp[0] != '/') szTemp = "/tmp";
  // szTemp cannot be empty here, so back() is valid; "/var/tmp" becomes "/var/tmp/".
  if (szTemp.back() != '/') szTemp += "/";
  return szTemp;
}

bool DirectoryCreate(const StrA& a_rszPath) {
  MAVIX_ASSERT(a_rszPath);
  std::error_code error;
  std::filesystem::create_directories(a_rszPath.c_str(), error);
  // create_directories also returns false for a folder that was already there, so success is
  // judged by what exists now.
  return std::filesystem::is_directory(a_rszPath.c_str(), error);
}

void DirectoryClearRecursive(const StrA& a_rszDirectory) { MAVIX_ASSERT(a_rszDirectory); }

StrA FilePathToThisModule() {
  std::vector<char> vBuffer(4096);
  for (;;) {
    const ssize_t cbLength = readlink("/proc/self/exe", vBuffer.data(), vBuffer.size());
    if (cbLength < 0) return StrA();
    // readlink cuts a long path without an error and adds no closing zero. A completely filled
    // buffer may therefore hold a cut path, and the read is repeated with twice the room, 4096
    // then 8192.
    if (static_cast<size_t>(cbLength) < vBuffer.size())
      return StrA(vBuffer.data(), static_cast<size_t>(cbLength));
    vBuffer.resize(vBuffer.size() * 2);
  }
}

bool Execute(const StrA& a_rszFilePath) {
  MAVIX_ASSERT(a_rszFilePath);
  // xdg-open would read a name beginning with "-" as an option.
  const StrA szFile = a_rszFilePath[0] == '-' ? StrA("./" + a_rszFilePath) : a_rszFilePath;
  // This blocks until xdg-open exits; a program that could not be started gives -1 and so false.
  return _RunProgram({"xdg-open", szFile}, nullptr) == 0;
}

}  // namespace Mavix::Utils::Files
