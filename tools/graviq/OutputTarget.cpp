#include "OutputTarget.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ToolError.h"

namespace Graviq {

namespace fs = std::filesystem;

namespace {

// The names of the standard streams; their /proc links would resolve to
// whatever the shell opened, which must not be renamed over.
int _StandardDescriptor(std::string const& a_rszTarget) {
  if (a_rszTarget == "-" || a_rszTarget == "/dev/stdout" || a_rszTarget == "/dev/fd/1" ||
      a_rszTarget == "/proc/self/fd/1")
    return STDOUT_FILENO;
  if (a_rszTarget == "/dev/stderr" || a_rszTarget == "/dev/fd/2" || a_rszTarget == "/proc/self/fd/2")
    return STDERR_FILENO;
  return -1;
}

std::string _Followed(std::string const& a_rszTarget) {
  fs::path cPath = a_rszTarget;
  // A loop of links ends in ELOOP from stat below; 40 is the kernel's own limit.
  for (int nHops = 0; nHops < 40; ++nHops) {
    struct stat sLink {};
    if (lstat(cPath.c_str(), &sLink) != 0 || !S_ISLNK(sLink.st_mode)) return cPath.string();
    std::error_code cError;
    const fs::path cNext = fs::read_symlink(cPath, cError);
    if (cError) throw CToolError("cannot write " + a_rszTarget + ": " + cError.message());
    cPath = cNext.is_absolute() ? cNext : cPath.parent_path() / cNext;
  }
  throw CToolError("cannot write " + a_rszTarget + ": " + std::strerror(ELOOP));
}

}  // namespace

SOutputTarget OutputTargetResolve(std::string const& a_rszTarget) {
  SOutputTarget sTarget;
  sTarget.nStandardDescriptor = _StandardDescriptor(a_rszTarget);
  if (sTarget.nStandardDescriptor >= 0) {
    sTarget.eKind = eOutputKind::kStream;
    sTarget.szPath = a_rszTarget;
    return sTarget;
  }
  sTarget.szPath = _Followed(a_rszTarget);
  struct stat sInfo {};
  if (stat(sTarget.szPath.c_str(), &sInfo) != 0) {
    if (errno != ENOENT) throw CToolError("cannot write " + a_rszTarget + ": " + std::strerror(errno));
    struct stat sLink {};
    if (lstat(a_rszTarget.c_str(), &sLink) == 0 && S_ISLNK(sLink.st_mode))
      throw CToolError("cannot write " + a_rszTarget + ": it is a symbolic link to " + sTarget.szPath +
                       ", which does not exist");
    return sTarget;
  }
  if (S_ISCHR(sInfo.st_mode) || S_ISFIFO(sInfo.st_mode) || S_ISSOCK(sInfo.st_mode)) {
    sTarget.eKind = eOutputKind::kStream;
    sTarget.bSocket = S_ISSOCK(sInfo.st_mode);
    return sTarget;
  }
  if (S_ISBLK(sInfo.st_mode))
    throw CToolError("cannot write " + a_rszTarget + ": it is a block device; graviq writes files, character "
                     "devices, FIFOs and sockets");
  if (!S_ISREG(sInfo.st_mode)) return sTarget;  // a folder: refused by the caller with its own message
  if (faccessat(AT_FDCWD, sTarget.szPath.c_str(), W_OK, AT_EACCESS) != 0)
    throw CToolError("cannot write " + a_rszTarget + ": " + std::strerror(errno) + " (graviq does not replace a file " +
                     "you may not write)");
  sTarget.eKind = eOutputKind::kExistingFile;
  sTarget.nMode = sInfo.st_mode & 07777;
  sTarget.nOwner = sInfo.st_uid;
  sTarget.nGroup = sInfo.st_gid;
  return sTarget;
}

int OutputStreamOpen(SOutputTarget const& a_rTarget, std::string const& a_rszName) {
  int nDescriptor = -1;
  if (a_rTarget.nStandardDescriptor >= 0) {
    std::fflush(stdout);
    nDescriptor = fcntl(a_rTarget.nStandardDescriptor, F_DUPFD_CLOEXEC, 3);
    if (nDescriptor >= 0 && a_rTarget.nStandardDescriptor == STDOUT_FILENO) dup2(STDERR_FILENO, STDOUT_FILENO);
  } else if (a_rTarget.bSocket) {
    sockaddr_un sAddress{};
    sAddress.sun_family = AF_UNIX;
    if (a_rTarget.szPath.size() >= sizeof sAddress.sun_path)
      throw CToolError("cannot write " + a_rszName + ": the socket's path is too long");
    std::memcpy(sAddress.sun_path, a_rTarget.szPath.c_str(), a_rTarget.szPath.size() + 1);
    nDescriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nDescriptor >= 0 && connect(nDescriptor, reinterpret_cast<sockaddr const*>(&sAddress), sizeof sAddress) != 0) {
      const int nError = errno;
      close(nDescriptor);
      nDescriptor = -1;
      errno = nError;
    }
  } else {
    // No O_CREAT and no O_TRUNC: the node is written into as it is.
    nDescriptor = open(a_rTarget.szPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  }
  if (nDescriptor < 0) throw CToolError("cannot write " + a_rszName + ": " + std::strerror(errno));
  return nDescriptor;
}

}  // namespace Graviq
