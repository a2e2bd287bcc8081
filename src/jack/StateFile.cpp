// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack/StateFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/PluginDSP.h"
#include "foundation/AtomicFile.h"
#include "patch/FXP.h"
#include "patch/CoreState.h"
#include "patch/TXPReader.h"
#include "product/ProductConstants.h"

namespace fs = std::filesystem;

namespace Mavix::Jack {

namespace {

// Far more than any patch; a larger file is not one.
constexpr std::streamsize k_cbPatchLimit = 16 << 20;

bool _FileRead(const std::string& a_rszPath, std::string& a_rszData, std::string& a_rszError) {
  std::error_code error;
  // A folder can open as a stream on POSIX systems and fail only when read, so it is ruled out
  // first. When this check itself fails it gives false, and the open below reports the reason.
  if (fs::is_directory(a_rszPath, error)) {
    a_rszError = "it is a folder";
    return false;
  }
  std::ifstream file(a_rszPath, std::ios::binary);
  if (!file) {
    a_rszError = std::strerror(errno);
    return false;
  }
  a_rszData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    a_rszError = "read error";
    return false;
  }
  if (static_cast<std::streamsize>(a_rszData.size()) > k_cbPatchLimit) {
    a_rszError = "too large for a patch";
    return false;
  }
  return true;
}

// Searching backwards from position 0 compares the start alone, so a long text is not scanned;
// data shorter than four bytes is simply no match.
bool _IsFXP(const std::string& a_rszData) { return a_rszData.rfind("CcnK", 0) == 0; }

}  // namespace

std::string StatePathDefault() {
  const char* szConfig = std::getenv("XDG_CONFIG_HOME");
  std::string szFolder;
  // Only an absolute path counts. With XDG_CONFIG_HOME=conf and HOME=/home/u the result is
  // /home/u/.config/mavix-graviq/last.txp, the same as when the variable is unset or empty.
  if (szConfig && szConfig[0] == '/') {
    szFolder = szConfig;
  } else {
    const char* szHome = std::getenv("HOME");
    // Without HOME the path starts at the working directory.
    szFolder = std::string(szHome ? szHome : ".") + "/.config";
  }
  return szFolder + "/mavix-graviq/last.txp";
}

std::string PatchFileLoad(CPluginDSP& a_rDSP, const std::string& a_rszPath) {
  std::string szData, szError;
  if (!_FileRead(a_rszPath, szData, szError)) return "cannot read " + a_rszPath + ": " + szError;
  // The content decides the format, not the extension. A preset is first turned into patch text,
  // with the file name's stem passed along ("bass" for bass.fxp), so both formats go through the
  // one reader below.
  const bool bFXP = _IsFXP(szData);
  const StrA szText = bFXP ? StrA(FXP::FXP2TXP(szData.data(), static_cast<unsigned long>(szData.size()),
                                               fs::path(a_rszPath).stem().string(), APP::TITLE, APP::VERSION))
                           : StrA(szData);
  // A patch the user hands over is read as a host's set-chunk reads it.
  const TXP::SPatchReading reading = TXP::PatchRead(szText, TXP::eStrictness::Lenient);
  if (!reading.bTaken)
    return "cannot load " + a_rszPath + ": " +
           (bFXP ? "not an FXP preset of Mavix Graviq, or a damaged one" : "not a Mavix Graviq patch");
  TXP::CoreReadingApply(a_rDSP, reading);
  return {};
}

// An empty result means either that the state was applied or that there was no file; any other
// text is a notice for the user, and the core then keeps its values.
std::string StateFileRestore(CPluginDSP& a_rDSP, const std::string& a_rszPath) {
  std::error_code error;
  if (!fs::exists(a_rszPath, error)) return {};
  std::string szData, szError;
  std::string szWhy;
  if (!_FileRead(a_rszPath, szData, szError)) {
    szWhy = "cannot be read (" + szError + ")";
  } else {
    // A garbled state must change nothing: the strict reading takes it whole or not at all.
    const TXP::SPatchReading reading = TXP::PatchRead(StrA(szData), TXP::eStrictness::Strict);
    if (reading.bTaken) {
      TXP::CoreReadingApply(a_rDSP, reading);
      return {};
    }
    szWhy = "is garbled or not a Mavix Graviq state";
  }
  // Both failures end here. Moving the file aside keeps a later save to the same path from
  // overwriting it. On POSIX the rename replaces an earlier ".bad" file, so just the latest one is
  // kept.
  const std::string szBad = a_rszPath + ".bad";
  std::string szKept = "kept as " + szBad;
  if (std::rename(a_rszPath.c_str(), szBad.c_str()) != 0)
    szKept = "could not be renamed to " + szBad + " (" + std::strerror(errno) + ")";
  return "the state file " + a_rszPath + " " + szWhy + "; " + szKept + "; starting from the defaults";
}

std::string StateText(const CPluginDSP& a_rDSP) { return TXP::CoreStateText(a_rDSP); }

std::string StateFileSave(const CPluginDSP& a_rDSP, const std::string& a_rszPath) {
  const fs::path folder = fs::path(a_rszPath).parent_path();
  std::error_code error;
  // A bare file name has no parent, so nothing is created and the error stays clear. An existing
  // folder makes the call return false without an error, which is why the error is tested and not
  // the result.
  if (!folder.empty()) fs::create_directories(folder, error);
  if (error) return "cannot create " + folder.string() + ": " + error.message();
  const std::string szError = Utils::Files::WriteAtomic(a_rszPath, StateText(a_rDSP));
  return szError.empty() ? std::string() : "cannot save the state to " + a_rszPath + ": " + szError;
}

}  // namespace Mavix::Jack
