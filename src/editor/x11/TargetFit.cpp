// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/x11/TargetFit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/fit/TargetReader.h"

namespace Mavix {

namespace {

// Far more than any measurement or correction file.
constexpr size_t k_cbTargetLimit = size_t{16} << 20;

class CFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string _FileText(const std::string& a_rszPath) {
  // O_CLOEXEC keeps the descriptor from leaking into a program that the process starts while the
  // file is open.
  const int nFile = open(a_rszPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (nFile < 0) throw CFileError(std::strerror(errno));
  std::string szText;
  struct stat status {};
  const char* szError = nullptr;
  // Opening a folder read-only succeeds, so it is told apart here and gets a text of its own. A
  // set szError also keeps the loop below from starting.
  if (fstat(nFile, &status) != 0) szError = std::strerror(errno);
  else if (S_ISDIR(status.st_mode)) szError = "it is a folder";
  char aBuffer[65536];
  while (!szError) {
    const ssize_t cbRead = read(nFile, aBuffer, sizeof aBuffer);
    if (cbRead == 0) break;
    if (cbRead < 0) {
      // A read interrupted by a signal leaves szError null and is tried again; any other failure
      // sets it, which ends the loop.
      if (errno != EINTR) szError = std::strerror(errno);
      continue;
    }
    szText.append(aBuffer, static_cast<size_t>(cbRead));
    // Checked after the append: a file of exactly 16 MB passes, and a larger one is given up at
    // most one buffer (64 KB) past the limit.
    if (szText.size() > k_cbTargetLimit) szError = "larger than 16 MB";
  }
  close(nFile);
  if (szError) throw CFileError(szError);
  return szText;
}

}  // namespace

CTargetFit::SOutcome TargetFileFit(const std::string& a_rszPath, const Fit::SFitSetup& a_rSetup) {
  CTargetFit::SOutcome outcome;
  outcome.szName = std::filesystem::path(a_rszPath).filename().string();
  // An exception that left the thread's function would end the process, so failures become text.
  // CFileError has to stand before std::exception, because the first matching handler wins.
  try {
    outcome.target = Fit::TargetRead(_FileText(a_rszPath)).curve;
    outcome.result = Fit::BandsFit(outcome.target, a_rSetup);
  } catch (const CFileError& rError) {
    outcome.szError = "Cannot read " + outcome.szName + ": " + rError.what();
  } catch (const Fit::CTargetError& rError) {
    outcome.szError = outcome.szName + ": " + rError.what();
  } catch (const std::exception& rError) {
    outcome.szError = "Cannot fit to " + outcome.szName + ": " + rError.what();
  }
  return outcome;
}

bool CTargetFit::Start(const std::string& a_rszPath, const Fit::SFitSetup& a_rSetup) {
  if (Running()) return false;
  // Cleared before the thread exists, or a quick fit's flag could be wiped out. Relaxed is enough,
  // as starting the thread orders this store before its work.
  _bDone.store(false, std::memory_order_relaxed);
  try {
    _thread = std::thread([this, szPath = a_rszPath, setup = a_rSetup] {
      _outcome = TargetFileFit(szPath, setup);
      // The release pairs with the acquire in Poll: whoever sees the flag also sees the whole
      // outcome.
      _bDone.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

std::optional<CTargetFit::SOutcome> CTargetFit::Poll() {
  if (!Running() || !_bDone.load(std::memory_order_acquire)) return std::nullopt;
  // Joining makes Running() false, so the outcome is handed out once and Start may be called
  // again.
  _thread.join();
  return std::move(_outcome);
}

void CTargetFit::Cancel() {
  if (!Running()) return;
  // The fit is not interrupted; this blocks until it has run to its end.
  _thread.join();
  _outcome = {};
}

}  // namespace Mavix
