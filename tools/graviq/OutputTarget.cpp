// SPDX-License-Identifier: GPL-3.0-or-later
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

// Reads one link per pass and stops at the first name that is not a link, or that lstat cannot
// find. A dangling link thus yields the name of its missing target, which OutputTargetResolve then
// reports.
std::string _Followed(std::string const& a_rszTarget) {
  fs::path followed = a_rszTarget;
  // A loop of links ends in ELOOP from stat below; 40 is the kernel's own limit.
  for (int nHops = 0; nHops < 40; ++nHops) {
    struct stat link {};
    if (lstat(followed.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return followed.string();
    std::error_code error;
    const fs::path next = fs::read_symlink(followed, error);
    if (error) throw CToolError("cannot write " + a_rszTarget + ": " + error.message());
    // A relative link counts from the folder that holds it: /a/out.wav pointing to ../b/x.wav
    // becomes /a/../b/x.wav.
    followed = next.is_absolute() ? next : followed.parent_path() / next;
  }
  throw CToolError("cannot write " + a_rszTarget + ": " + std::strerror(ELOOP));
}

}  // namespace

// The standard names are matched before any link is followed, since following /dev/stdout would
// lose the descriptor.
SOutputTarget OutputTargetResolve(std::string const& a_rszTarget) {
  SOutputTarget target;
  target.nStandardDescriptor = _StandardDescriptor(a_rszTarget);
  if (target.nStandardDescriptor >= 0) {
    target.eKind = eOutputKind::kStream;
    target.szPath = a_rszTarget;
    return target;
  }
  target.szPath = _Followed(a_rszTarget);
  struct stat info {};
  if (stat(target.szPath.c_str(), &info) != 0) {
    // Only a missing file may become a new one; a folder that may not be searched, for example,
    // ends here.
    if (errno != ENOENT) throw CToolError("cannot write " + a_rszTarget + ": " + std::strerror(errno));
    struct stat link {};
    // Asks about the name as given, not the followed one: if it is a link although its end is
    // missing, the link dangles.
    if (lstat(a_rszTarget.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      throw CToolError("cannot write " + a_rszTarget + ": it is a symbolic link to " + target.szPath +
                       ", which does not exist");
    return target;
  }
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
    target.eKind = eOutputKind::kStream;
    target.bSocket = S_ISSOCK(info.st_mode);
    return target;
  }
  if (S_ISBLK(info.st_mode))
    throw CToolError("cannot write " + a_rszTarget + ": it is a block device; graviq writes files, character "
                     "devices, FIFOs and sockets");
  if (!S_ISREG(info.st_mode)) return target;  // a folder: refused by the caller with its own message
  // Replacing a file by rename needs write permission on the folder alone, so a read-only file has
  // to be refused explicitly. AT_EACCESS checks the effective user, not the real one.
  if (faccessat(AT_FDCWD, target.szPath.c_str(), W_OK, AT_EACCESS) != 0)
    throw CToolError("cannot write " + a_rszTarget + ": " + std::strerror(errno) + " (graviq does not replace a file " +
                     "you may not write)");
  target.eKind = eOutputKind::kExistingFile;
  // Drops the file type bits and keeps the permissions with setuid, setgid and sticky: 0100644
  // becomes 0644.
  target.nMode = info.st_mode & 07777;
  target.nOwner = info.st_uid;
  target.nGroup = info.st_gid;
  return target;
}

// The caller owns the returned descriptor and has to close it.
int OutputStreamOpen(SOutputTarget const& a_rTarget, std::string const& a_rszName) {
  int nDescriptor = -1;
  if (a_rTarget.nStandardDescriptor >= 0) {
    std::fflush(stdout);
    // The copy must exist before dup2 below overwrites descriptor 1. It is numbered 3 or higher,
    // so it cannot land on a standard stream that happens to be closed.
    nDescriptor = fcntl(a_rTarget.nStandardDescriptor, F_DUPFD_CLOEXEC, 3);
    if (nDescriptor >= 0 && a_rTarget.nStandardDescriptor == STDOUT_FILENO) dup2(STDERR_FILENO, STDOUT_FILENO);
  } else if (a_rTarget.bSocket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is refused too, because the copy below includes the terminating zero.
    if (a_rTarget.szPath.size() >= sizeof address.sun_path)
      throw CToolError("cannot write " + a_rszName + ": the socket's path is too long");
    std::memcpy(address.sun_path, a_rTarget.szPath.c_str(), a_rTarget.szPath.size() + 1);
    nDescriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nDescriptor >= 0 && connect(nDescriptor, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0) {
      // close may change errno, which the message below still needs.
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
