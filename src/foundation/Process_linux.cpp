// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/Process_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

// Runs an external program without a shell and looks programs up on PATH. A run builds the
// argument vector, redirects standard output into a pipe if the caller wants it, spawns the child,
// drains the pipe and then collects the exit status. Small owner classes release the spawn
// settings on every return path, while the pipe ends are closed by hand.
extern char** environ;

namespace Mavix::Utils {

namespace {

// How long an ended program may take to go before it is killed.
constexpr auto k_endGrace = std::chrono::milliseconds(200);
constexpr auto k_endPoll = std::chrono::milliseconds(2);

// The child must not inherit the host's blocked signals or handlers.
class CSpawnAttributes {
 public:
  explicit CSpawnAttributes(bool a_bOwnGroup) {
    posix_spawnattr_init(&_attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&_attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&_attributes, &signals);
    short nFlags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (a_bOwnGroup) {
      posix_spawnattr_setpgroup(&_attributes, 0);
      nFlags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&_attributes, nFlags);
  }
  ~CSpawnAttributes() { posix_spawnattr_destroy(&_attributes); }
  CSpawnAttributes(const CSpawnAttributes&) = delete;
  CSpawnAttributes& operator=(const CSpawnAttributes&) = delete;
  const posix_spawnattr_t* Get() const { return &_attributes; }

 private:
  posix_spawnattr_t _attributes{};
};

class CFileActions {
 public:
  CFileActions() { posix_spawn_file_actions_init(&_actions); }
  ~CFileActions() { posix_spawn_file_actions_destroy(&_actions); }
  CFileActions(const CFileActions&) = delete;
  CFileActions& operator=(const CFileActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &_actions; }

 private:
  posix_spawn_file_actions_t _actions{};
};

// Setting the descriptor to -1 makes a second call harmless, and lets callers pass a pipe that was
// never opened.
void _CloseIfOpen(int& a_rnFd) {
  if (a_rnFd >= 0) close(a_rnFd);
  a_rnFd = -1;
}

// Appends until end of file. An interrupted read is retried; any other error ends the collection
// and keeps what has arrived.
void _ReadAll(int a_nFd, StrA& a_rszOutput) {
  char aBuffer[4096];
  for (;;) {
    const ssize_t cbRead = read(a_nFd, aBuffer, sizeof aBuffer);
    if (cbRead > 0) {
      a_rszOutput.append(aBuffer, static_cast<size_t>(cbRead));
    } else if (cbRead == 0 || errno != EINTR) {
      return;
    }
  }
}

int _ExitStatus(int a_nStatus) { return WIFEXITED(a_nStatus) ? WEXITSTATUS(a_nStatus) : -1; }

int _WaitForExit(pid_t a_nProcess) {
  int nStatus = 0;
  while (waitpid(a_nProcess, &nStatus, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return _ExitStatus(nStatus);
}

// Starts the program with its standard output on a pipe when a_pnOutput is
// given (the read end goes there); its process, or 0 when it could not start.
pid_t _Spawn(const std::vector<StrA>& a_vszArguments, bool a_bOwnGroup, int* a_pnOutput) {
  if (a_vszArguments.empty() || a_vszArguments[0].empty()) return 0;
  std::vector<char*> vszArgv;
  for (const StrA& szArgument : a_vszArguments)
    vszArgv.push_back(const_cast<char*>(szArgument.c_str()));
  vszArgv.push_back(nullptr);

  CFileActions actions;
  int anPipe[2] = {-1, -1};
  if (a_pnOutput != nullptr) {
    // Close-on-exec, so that children started elsewhere at the same moment
    // do not hold the pipe open; the copy on descriptor 1 loses that flag.
    if (pipe2(anPipe, O_CLOEXEC) != 0) return 0;
    posix_spawn_file_actions_adddup2(actions.Get(), anPipe[1], STDOUT_FILENO);
  }
  // Nothing of the host's beyond the standard three: a dialog left open must
  // not keep the host's sockets or devices open.
  posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1);
  const CSpawnAttributes attributes(a_bOwnGroup);
  pid_t nProcess = 0;
  const int nError =
      posix_spawnp(&nProcess, vszArgv[0], actions.Get(), attributes.Get(), vszArgv.data(), environ);
  _CloseIfOpen(anPipe[1]);
  if (nError != 0) {
    _CloseIfOpen(anPipe[0]);
    return 0;
  }
  if (a_pnOutput != nullptr) *a_pnOutput = anPipe[0];
  return nProcess;
}

}  // namespace

int _RunProgram(const std::vector<StrA>& a_vszArguments, StrA* a_pszOutput) {
  int nOutput = -1;
  const pid_t nProcess = _Spawn(a_vszArguments, false, a_pszOutput != nullptr ? &nOutput : nullptr);
  if (nProcess == 0) return -1;
  if (a_pszOutput != nullptr) _ReadAll(nOutput, *a_pszOutput);
  _CloseIfOpen(nOutput);
  return _WaitForExit(nProcess);
}

CChildProgram::~CChildProgram() { End(); }

bool CChildProgram::Start(const std::vector<StrA>& a_vszArguments) {
  if (Running()) return false;
  _szOutput.clear();
  _nExitStatus = -1;
  _nProcess = _Spawn(a_vszArguments, true, &_nOutput);
  if (_nProcess == 0) return false;
  fcntl(_nOutput, F_SETFL, fcntl(_nOutput, F_GETFL) | O_NONBLOCK);
  return true;
}

void CChildProgram::_OutputRead() {
  char aBuffer[4096];
  while (_nOutput >= 0) {
    const ssize_t cbRead = read(_nOutput, aBuffer, sizeof aBuffer);
    if (cbRead > 0) {
      _szOutput.append(aBuffer, static_cast<size_t>(cbRead));
    } else if (cbRead == 0 || (errno != EINTR && errno != EAGAIN)) {
      _CloseIfOpen(_nOutput);
    } else if (errno == EAGAIN) {
      return;
    }
  }
}

void CChildProgram::_Finish(int a_nExitStatus) {
  _CloseIfOpen(_nOutput);
  _nProcess = 0;
  _nExitStatus = a_nExitStatus;
}

bool CChildProgram::Poll() {
  if (!Running()) return false;
  _OutputRead();
  int nStatus = 0;
  pid_t nReaped = waitpid(_nProcess, &nStatus, WNOHANG);
  while (nReaped < 0 && errno == EINTR) nReaped = waitpid(_nProcess, &nStatus, WNOHANG);
  if (nReaped == 0) return false;
  // Exited: what it wrote is all in the pipe now. A host that reaps every
  // child itself leaves us no status (ECHILD).
  _OutputRead();
  _Finish(nReaped == _nProcess ? _ExitStatus(nStatus) : -1);
  return true;
}

void CChildProgram::End() {
  if (!Running()) return;
  kill(-_nProcess, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + k_endGrace;
  int nStatus = 0;
  pid_t nReaped = 0;
  while ((nReaped = waitpid(_nProcess, &nStatus, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(k_endPoll);
  if (nReaped == 0) {
    kill(-_nProcess, SIGKILL);
    _WaitForExit(_nProcess);
  }
  _szOutput.clear();
  _Finish(-1);
}

StrA _FindProgram(const StrA& a_rszName) {
  const char* szPath = std::getenv("PATH");
  if (a_rszName.empty() || szPath == nullptr) return StrA();
  for (const StrA& szFolder : _Explode(szPath, ":")) {
    // An empty PATH entry stands for the current folder.
    const StrA szCandidate = (szFolder.empty() ? StrA(".") : szFolder) + "/" + a_rszName;
    struct stat fileStatus {};
    // Folders can carry the execute permission too, hence the test for a regular file.
    if (stat(szCandidate.c_str(), &fileStatus) == 0 && S_ISREG(fileStatus.st_mode) &&
        access(szCandidate.c_str(), X_OK) == 0) {
      return szCandidate;
    }
  }
  return StrA();
}

}  // namespace Mavix::Utils
