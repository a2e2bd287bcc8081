// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary folders, environment variables and stand-in programs for tests.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace Mavix::Testing {

// A fresh folder under the test's temporary directory, removed afterwards.
class CTempFolder {
 public:
  CTempFolder() {
    std::string szTemplate = ::testing::TempDir() + "mavix_test_XXXXXX";
    if (mkdtemp(szTemplate.data()) != nullptr) _szPath = szTemplate;
  }
  ~CTempFolder() {
    std::error_code error;
    std::filesystem::remove_all(_szPath, error);
  }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::string& Path() const { return _szPath; }
  std::string operator/(const std::string& a_rszName) const { return _szPath + "/" + a_rszName; }

 private:
  std::string _szPath;
};

// Sets (or with nullopt removes) one environment variable for a scope.
class CScopedEnvironment {
 public:
  CScopedEnvironment(const char* a_szName, std::optional<std::string> a_szValue)
      : _szName(a_szName) {
    if (const char* szOld = getenv(a_szName)) _szOld = szOld;
    if (a_szValue) {
      setenv(a_szName, a_szValue->c_str(), 1);
    } else {
      unsetenv(a_szName);
    }
  }
  ~CScopedEnvironment() {
    if (_szOld) {
      setenv(_szName.c_str(), _szOld->c_str(), 1);
    } else {
      unsetenv(_szName.c_str());
    }
  }
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

 private:
  std::string _szName;
  std::optional<std::string> _szOld;
};

// Runs the scope in another working directory.
class CScopedWorkingDirectory {
 public:
  explicit CScopedWorkingDirectory(const std::string& a_rszPath)
      : _szOld(std::filesystem::current_path()) {
    std::filesystem::current_path(a_rszPath);
  }
  ~CScopedWorkingDirectory() { std::filesystem::current_path(_szOld); }
  CScopedWorkingDirectory(const CScopedWorkingDirectory&) = delete;
  CScopedWorkingDirectory& operator=(const CScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path _szOld;
};

inline void WriteFile(const std::string& a_rszPath, const std::string& a_rszContent) {
  std::ofstream out(a_rszPath, std::ios::binary);
  out << a_rszContent;
}

inline std::string ReadFile(const std::string& a_rszPath) {
  std::ifstream in(a_rszPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A shell script made executable, standing in for a system program.
inline void WriteProgram(const std::string& a_rszPath, const std::string& a_rszScript) {
  WriteFile(a_rszPath, "#!/bin/sh\n" + a_rszScript);
  std::filesystem::permissions(a_rszPath, std::filesystem::perms::owner_all);
}

// A process that is gone, or a zombie whose parent has not reaped it yet
// (a stand-in's own child, left to init once the stand-in is killed).
inline bool ProcessEnded(pid_t a_nProcess) {
  if (kill(a_nProcess, 0) != 0 && errno == ESRCH) return true;
  const std::string szStat = ReadFile("/proc/" + std::to_string(a_nProcess) + "/stat");
  const size_t nEnd = szStat.rfind(')');
  return nEnd == std::string::npos || szStat.compare(nEnd, 3, ") Z") == 0;
}

}  // namespace Mavix::Testing
