#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ToolError.h"

namespace Graviq {

namespace fs = std::filesystem;

namespace {

bool _SameFile(std::string const& a_rszInput, std::string const& a_rszTarget) {
  struct stat sInput {}, sTarget {};
  if (stat(a_rszInput.c_str(), &sInput) == 0 && stat(a_rszTarget.c_str(), &sTarget) == 0)
    return sInput.st_dev == sTarget.st_dev && sInput.st_ino == sTarget.st_ino;
  std::error_code cError;
  const fs::path cInput = fs::weakly_canonical(a_rszInput, cError);
  if (cError) return false;
  const fs::path cTarget = fs::weakly_canonical(a_rszTarget, cError);
  return !cError && cInput == cTarget;
}

std::string _Folder(std::string const& a_rszTarget) {
  const fs::path cParent = fs::path(a_rszTarget).parent_path();
  return cParent.empty() ? std::string(".") : cParent.string();
}

}  // namespace

void OutputCheck(std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs) {
  if (a_rszTarget.empty()) throw MisuseError("the output file name is empty");
  for (std::string const& rszInput : a_rvszInputs)
    if (_SameFile(rszInput, a_rszTarget))
      throw MisuseError("the output " + a_rszTarget + " is the input " + rszInput + "; choose another output");
  std::error_code cError;
  if (fs::is_directory(a_rszTarget, cError) || a_rszTarget.back() == '/')
    throw MisuseError("the output " + a_rszTarget + " is a folder; name a file");
  const std::string szFolder = _Folder(a_rszTarget);
  if (!fs::is_directory(szFolder, cError))
    throw CToolError("cannot write " + a_rszTarget + ": the folder " + szFolder + " does not exist");
}

COutputFile::COutputFile(std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs)
    : _szTarget(a_rszTarget) {
  OutputCheck(a_rszTarget, a_rvszInputs);
  const std::string szFolder = _Folder(a_rszTarget);
  std::string szPattern = szFolder + "/." + fs::path(a_rszTarget).filename().string() + ".graviq-XXXXXX";
  _nDescriptor = mkstemp(szPattern.data());
  if (_nDescriptor < 0)
    throw CToolError("cannot write " + a_rszTarget + ": " + std::strerror(errno));
  _szTemp = szPattern;
}

COutputFile::~COutputFile() {
  if (_nDescriptor >= 0) close(_nDescriptor);
  if (!_bCommitted && !_szTemp.empty()) unlink(_szTemp.c_str());
}

void COutputFile::Write(void const* a_pData, size_t a_cbSize) {
  auto const* pBytes = static_cast<char const*>(a_pData);
  while (a_cbSize > 0) {
    const ssize_t nWritten = write(_nDescriptor, pBytes, a_cbSize);
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) throw CToolError("cannot write " + _szTarget + ": " + std::strerror(errno));
    pBytes += nWritten;
    a_cbSize -= static_cast<size_t>(nWritten);
  }
}

void COutputFile::Commit() {
  // mkstemp makes the file private; give it what any new file would get.
  const mode_t nMask = umask(0);
  umask(nMask);
  chmod(_szTemp.c_str(), 0666 & ~nMask);
  if (_nDescriptor >= 0) {
    const int nResult = close(_nDescriptor);
    _nDescriptor = -1;
    if (nResult != 0) throw CToolError("cannot write " + _szTarget + ": " + std::strerror(errno));
  }
  if (rename(_szTemp.c_str(), _szTarget.c_str()) != 0)
    throw CToolError("cannot write " + _szTarget + ": " + std::strerror(errno));
  _bCommitted = true;
}

std::vector<unsigned char> FileRead(std::string const& a_rszPath, size_t a_cbLimit) {
  std::error_code cError;
  if (fs::is_directory(a_rszPath, cError)) throw CToolError("cannot read " + a_rszPath + ": it is a folder");
  const int nDescriptor = open(a_rszPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (nDescriptor < 0) throw CToolError("cannot read " + a_rszPath + ": " + std::strerror(errno));
  std::vector<unsigned char> vData;
  unsigned char aBuffer[65536];
  for (;;) {
    const ssize_t nRead = read(nDescriptor, aBuffer, sizeof aBuffer);
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead < 0) {
      const int nError = errno;
      close(nDescriptor);
      throw CToolError("cannot read " + a_rszPath + ": " + std::strerror(nError));
    }
    if (nRead == 0) break;
    vData.insert(vData.end(), aBuffer, aBuffer + nRead);
    if (vData.size() > a_cbLimit) {
      close(nDescriptor);
      throw CToolError("cannot read " + a_rszPath + ": larger than " + std::to_string(a_cbLimit >> 20) + " MB");
    }
  }
  close(nDescriptor);
  return vData;
}

}  // namespace Graviq
