// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace MavixTest {

namespace {

bool _Exists(const std::string& a_szPath) {
  struct stat info;
  return stat(a_szPath.c_str(), &info) == 0;
}

std::string _XvfbPath() {
  const char* szPath = std::getenv("PATH");
  std::string szDirs = szPath ? szPath : "/usr/bin:/bin";
  size_t nStart = 0;
  while (nStart <= szDirs.size()) {
    const size_t nEnd = szDirs.find(':', nStart);
    const std::string szDir = szDirs.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
    const std::string szCandidate = (szDir.empty() ? "." : szDir) + "/Xvfb";
    if (access(szCandidate.c_str(), X_OK) == 0) return szCandidate;
    if (nEnd == std::string::npos) break;
    nStart = nEnd + 1;
  }
  return {};
}

// The server's lock file holds its process id as text.
pid_t _LockOwner(int a_nDisplay) {
  std::ifstream lock("/tmp/.X" + std::to_string(a_nDisplay) + "-lock");
  long nPid = -1;
  lock >> nPid;
  return static_cast<pid_t>(nPid);
}

}  // namespace

CXvfbServer::CXvfbServer() {
  const char* szDisplay = std::getenv("DISPLAY");
  _bHadDisplay = szDisplay != nullptr;
  if (szDisplay) _szPreviousDisplay = szDisplay;
  if (_XvfbPath().empty()) {
    _szWhy = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  for (int n = 90; n < 190; ++n) {
    if (_Exists("/tmp/.X11-unix/X" + std::to_string(n)) || _Exists("/tmp/.X" + std::to_string(n) + "-lock"))
      continue;
    if (_Start(n)) return;
  }
  _szWhy = "no Xvfb would start on displays :90 to :189";
}

bool CXvfbServer::_Start(int a_nDisplay) {
  const std::string szName = ":" + std::to_string(a_nDisplay);
  const std::string szXvfb = _XvfbPath();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int fdNull = open("/dev/null", O_RDWR);
    if (fdNull >= 0) {
      dup2(fdNull, STDOUT_FILENO);
      dup2(fdNull, STDERR_FILENO);
    }
    execl(szXvfb.c_str(), "Xvfb", szName.c_str(), "-screen", "0", "2048x1152x24", "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until it answers, or until it gives up (another server took the number).
  // Without -noreset the server would start over when this probe disconnects,
  // and refuse the test's own connection meanwhile.
  for (int nTry = 0; nTry < 1000; ++nTry) {
    int nStatus = 0;
    if (waitpid(pid, &nStatus, WNOHANG) == pid) return false;
    if (Display* pDisplay = XOpenDisplay(szName.c_str())) {
      XCloseDisplay(pDisplay);
      // Another test may have won the race for this number: the lock names the server that did.
      if (_LockOwner(a_nDisplay) != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
      }
      _pid = pid;
      _szName = szName;
      setenv("DISPLAY", szName.c_str(), 1);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return false;
}

CXvfbServer::~CXvfbServer() {
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }
  if (_bHadDisplay)
    setenv("DISPLAY", _szPreviousDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace MavixTest
