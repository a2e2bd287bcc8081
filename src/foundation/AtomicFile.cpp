// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Mavix::Utils::Files {

namespace {

// Fills a hidden temporary file in the target's own folder, because rename can replace a file in
// one step only within a file system. Permissions, data and flush all come before the rename, so
// the target's name never points at a half-written file. For "a/b.txt" the pattern is
// "a/.b.txt.tmp-XXXXXX".
std::string _TempPattern(const std::string& a_rszPath) {
  const size_t nSlash = a_rszPath.rfind('/');
  const std::string szFolder = nSlash == std::string::npos ? "." : a_rszPath.substr(0, nSlash);
  const std::string szName = nSlash == std::string::npos ? a_rszPath : a_rszPath.substr(nSlash + 1);
  return szFolder + "/." + szName + ".tmp-XXXXXX";
}

}  // namespace

std::string WriteAtomic(const std::string& a_rszPath, const std::string& a_rszData) {
  std::string szTemp = _TempPattern(a_rszPath);
  // mkostemp writes the name it chose into szTemp, which the later unlink and rename use.
  const int nFile = mkostemp(szTemp.data(), O_CLOEXEC);
  if (nFile < 0) return std::strerror(errno);
  auto fail = [&](int a_nError) {
    close(nFile);
    unlink(szTemp.c_str());
    return std::string(std::strerror(a_nError));
  };
  struct stat existing {};
  if (stat(a_rszPath.c_str(), &existing) == 0) {
    fchmod(nFile, existing.st_mode & 07777);
  } else {
    // mkstemp makes the file private; give it what any new file would get.
    const mode_t nMask = umask(0);
    // The mask can only be read by setting it, so it is put back at once; 022 gives 0644.
    umask(nMask);
    fchmod(nFile, 0666 & ~nMask);
  }
  const char* pch = a_rszData.data();
  size_t cbLeft = a_rszData.size();
  while (cbLeft > 0) {
    const ssize_t nWritten = write(nFile, pch, cbLeft);
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) return fail(nWritten < 0 ? errno : EIO);
    // write may take only part of the data; the loop goes on with the rest.
    pch += nWritten;
    cbLeft -= static_cast<size_t>(nWritten);
  }
  if (fdatasync(nFile) != 0) return fail(errno);
  // The descriptor is gone even when close fails, so fail, which closes it, is not used from here
  // on.
  if (close(nFile) != 0) {
    const int nError = errno;
    unlink(szTemp.c_str());
    return std::strerror(nError);
  }
  if (rename(szTemp.c_str(), a_rszPath.c_str()) != 0) {
    const int nError = errno;
    unlink(szTemp.c_str());
    return std::strerror(nError);
  }
  return {};
}

}  // namespace Mavix::Utils::Files
