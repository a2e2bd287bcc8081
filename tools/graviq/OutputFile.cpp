// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Interrupt.h"
#include "ToolError.h"

namespace Graviq {

namespace fs = std::filesystem;

namespace {

// "-" stands for standard input, which the shell may have opened on a file
// (graviq render - f.wav < f.wav).
bool _InputStat(std::string const& a_rszInput, struct stat& a_rInfo) {
  // A pipe or terminal on standard input gives false, as it cannot be the file about to be
  // replaced.
  if (a_rszInput == "-") return fstat(STDIN_FILENO, &a_rInfo) == 0 && S_ISREG(a_rInfo.st_mode);
  return stat(a_rszInput.c_str(), &a_rInfo) == 0;
}

// Device and inode numbers see through links and different spellings. When either side cannot be
// examined, as with a target not yet created, resolved paths are compared instead.
bool _SameFile(std::string const& a_rszInput, std::string const& a_rszTarget) {
  struct stat inputInfo {}, targetInfo {};
  const bool bInputKnown = _InputStat(a_rszInput, inputInfo);
  if (bInputKnown && stat(a_rszTarget.c_str(), &targetInfo) == 0)
    return inputInfo.st_dev == targetInfo.st_dev && inputInfo.st_ino == targetInfo.st_ino;
  // Standard input has no path; going on would compare the target with a file actually named "-".
  if (a_rszInput == "-") return false;
  std::error_code error;
  const fs::path input = fs::weakly_canonical(a_rszInput, error);
  if (error) return false;
  const fs::path target = fs::weakly_canonical(a_rszTarget, error);
  return !error && input == target;
}

// "mix.wav" has no parent part and gives ".", "takes/mix.wav" gives "takes".
std::string _Folder(std::string const& a_rszTarget) {
  const fs::path parent = fs::path(a_rszTarget).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

void OutputCheck(std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs) {
  // Must come before the back() call below, which is undefined on an empty string.
  if (a_rszTarget.empty()) throw MisuseError("the output file name is empty");
  for (std::string const& rszInput : a_rvszInputs)
    if (_SameFile(rszInput, a_rszTarget))
      throw MisuseError("the output " + a_rszTarget + " is the input " +
                        (rszInput == "-" ? std::string("on standard input") : rszInput) + "; choose another output");
  std::error_code error;
  // A trailing slash means a folder even when none exists under that name.
  if (fs::is_directory(a_rszTarget, error) || a_rszTarget.back() == '/')
    throw MisuseError("the output " + a_rszTarget + " is a folder; name a file");
  const SOutputTarget target = OutputTargetResolve(a_rszTarget);
  // A stream is opened as it stands, with no temporary file, so its folder does not matter.
  if (target.eKind == eOutputKind::kStream) return;
  const std::string szFolder = _Folder(target.szPath);
  if (!fs::is_directory(szFolder, error))
    throw CToolError("cannot write " + a_rszTarget + ": the folder " + szFolder + " does not exist");
}

COutputFile::COutputFile(std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs)
    : _szTarget(a_rszTarget) {
  OutputCheck(a_rszTarget, a_rvszInputs);
  _resolved = OutputTargetResolve(a_rszTarget);
  if (IsStream()) {
    _nDescriptor = OutputStreamOpen(_resolved, a_rszTarget);
    // _szTemp stays empty here, which keeps the destructor from unlinking the device or FIFO.
    return;
  }
  const std::string szFolder = _Folder(_resolved.szPath);
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  // For /music/mix.wav the pattern is /music/.mix.wav.graviq-XXXXXX, and mkostemp overwrites the
  // six X in place.
  std::string szPattern = szFolder + "/." + fs::path(_resolved.szPath).filename().string() + ".graviq-XXXXXX";
  // A signal between creating and registering would leave the file behind.
  CInterruptHold hold;
  _nDescriptor = mkostemp(szPattern.data(), O_CLOEXEC);
  if (_nDescriptor < 0)
    throw CToolError("cannot write " + a_rszTarget + ": " + std::strerror(errno));
  _szTemp = szPattern;
  _nTempSlot = InterruptTempRegister(_szTemp);
}

// After Commit the descriptor is -1, so nothing is closed twice. The slot is released last,
// keeping the temporary name registered until the file is gone.
COutputFile::~COutputFile() {
  if (_nDescriptor >= 0) close(_nDescriptor);
  if (!_bCommitted && !_szTemp.empty()) unlink(_szTemp.c_str());
  InterruptTempRelease(_nTempSlot);
}

void COutputFile::Write(void const* a_pData, size_t a_cbSize) {
  auto const* pBytes = static_cast<char const*>(a_pData);
  // write may take less than asked: of 10 bytes it may take 4, and the next round offers the
  // remaining 6. A call interrupted by a signal is repeated.
  while (a_cbSize > 0) {
    const ssize_t nWritten = write(_nDescriptor, pBytes, a_cbSize);
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) throw CToolError("cannot write " + _szTarget + ": " + std::strerror(errno));
    pBytes += nWritten;
    a_cbSize -= static_cast<size_t>(nWritten);
  }
}

void COutputFile::_Close() {
  if (_nDescriptor < 0) return;
  const int nResult = close(_nDescriptor);
  // Cleared before the throw, so the destructor does not close the same number again. The result
  // matters because some file systems report a failed write only at close.
  _nDescriptor = -1;
  if (nResult != 0) throw CToolError("cannot write " + _szTarget + ": " + std::strerror(errno));
}

// Until the rename succeeds the old target is untouched; a throw before it leaves the temporary
// file for the destructor to remove.
void COutputFile::Commit() {
  if (IsStream()) {
    _Close();
    _bCommitted = true;
    return;
  }
  if (_resolved.eKind == eOutputKind::kExistingFile) {
    // Only root may give a file away; a group we belong to is ours to keep.
    // Failing both, the new file is ours, as a copy the user made would be.
    const bool bOwnerKept = fchown(_nDescriptor, _resolved.nOwner, _resolved.nGroup) == 0 ||
                            fchown(_nDescriptor, static_cast<uid_t>(-1), _resolved.nGroup) == 0;
    static_cast<void>(bOwnerKept);
    // Set after the ownership, since fchown may clear set-user-ID and set-group-ID bits.
    fchmod(_nDescriptor, _resolved.nMode);
  } else {
    // mkstemp makes the file private; give it what any new file would get.
    const mode_t nMask = umask(0);
    // The mask can only be read by replacing it, so it is put back at once. With 022 the file gets
    // 0666 & ~022 = 0644.
    umask(nMask);
    fchmod(_nDescriptor, 0666 & ~nMask);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (fdatasync(_nDescriptor) != 0) throw CToolError("cannot write " + _szTarget + ": " + std::strerror(errno));
  _Close();
  // Holds signals so that the rename, the flag and the release pass as one step.
  CInterruptHold hold;
  if (rename(_szTemp.c_str(), _resolved.szPath.c_str()) != 0)
    throw CToolError("cannot write " + _szTarget + ": " + std::strerror(errno));
  _bCommitted = true;
  InterruptTempRelease(_nTempSlot);
  _nTempSlot = -1;
}

std::vector<unsigned char> FileRead(std::string const& a_rszPath, size_t a_cbLimit) {
  std::error_code error;
  if (fs::is_directory(a_rszPath, error)) throw CToolError("cannot read " + a_rszPath + ": it is a folder");
  const int nDescriptor = open(a_rszPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (nDescriptor < 0) throw CToolError("cannot read " + a_rszPath + ": " + std::strerror(errno));
  std::vector<unsigned char> vData;
  unsigned char aBuffer[65536];
  for (;;) {
    const ssize_t nRead = read(nDescriptor, aBuffer, sizeof aBuffer);
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead < 0) {
      // Saved because close may overwrite errno.
      const int nError = errno;
      close(nDescriptor);
      throw CToolError("cannot read " + a_rszPath + ": " + std::strerror(nError));
    }
    if (nRead == 0) break;
    vData.insert(vData.end(), aBuffer, aBuffer + nRead);
    // Checked after each block, so at most one buffer is held beyond the limit; a file of exactly
    // a_cbLimit bytes passes.
    if (vData.size() > a_cbLimit) {
      close(nDescriptor);
      throw CToolError("cannot read " + a_rszPath + ": larger than " + std::to_string(a_cbLimit >> 20) + " MB");
    }
  }
  close(nDescriptor);
  return vData;
}

}  // namespace Graviq
