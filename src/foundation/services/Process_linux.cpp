// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/services/Process_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Runs a child program through posix_spawnp and looks programs up on PATH. _RunProgram prepares
// the signal attributes and file actions in objects whose destructors release them on every
// return, can route the child's standard output into a pipe, drains that pipe and then reaps the
// child. Failures come back as -1 or an empty path, without a reason.
extern char** environ;

namespace Mavix::Utils {

namespace {

// The child must not inherit the host's blocked signals or handlers.
class CSpawnAttributes {
 public:
  CSpawnAttributes() {
    posix_spawnattr_init(&_attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&_attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&_attributes, &signals);
    posix_spawnattr_setflags(&_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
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

void _CloseIfOpen(int& a_rnFd) {
  if (a_rnFd >= 0) close(a_rnFd);
  a_rnFd = -1;
}

// Appends without clearing the text first. The end of file comes only when no process holds the
// write end any more, so a grandchild that keeps it open prolongs the loop.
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

int _WaitForExit(pid_t a_nProcess) {
  int nStatus = 0;
  while (waitpid(a_nProcess, &nStatus, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit status and gives -1; one that calls exit(3) gives 3.
  return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

}  // namespace

int _RunProgram(const std::vector<StrA>& a_vszArguments, StrA* a_pszOutput) {
  if (a_vszArguments.empty() || a_vszArguments[0].empty()) return -1;
  std::vector<char*> vszArgv;
  // The pointers borrow from a_vszArguments, which stays unchanged until the spawn has returned.
  for (const StrA& szArgument : a_vszArguments)
    vszArgv.push_back(const_cast<char*>(szArgument.c_str()));
  vszArgv.push_back(nullptr);

  CFileActions actions;
  int anPipe[2] = {-1, -1};
  if (a_pszOutput != nullptr) {
    // Close-on-exec, so that children started elsewhere at the same moment
    // do not hold the pipe open; the copy on descriptor 1 loses that flag.
    if (pipe2(anPipe, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(actions.Get(), anPipe[1], STDOUT_FILENO);
  }
  const CSpawnAttributes attributes;
  pid_t nProcess = 0;
  const int nError =
      posix_spawnp(&nProcess, vszArgv[0], actions.Get(), attributes.Get(), vszArgv.data(), environ);
  // The parent's copy of the write end must go before reading, or read would never report the end
  // of file.
  _CloseIfOpen(anPipe[1]);
  if (nError != 0) {
    _CloseIfOpen(anPipe[0]);
    return -1;
  }
  // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
  // would never exit.
  if (a_pszOutput != nullptr) _ReadAll(anPipe[0], *a_pszOutput);
  _CloseIfOpen(anPipe[0]);
  return _WaitForExit(nProcess);
}

StrA _FindProgram(const StrA& a_rszName) {
  const char* szPath = std::getenv("PATH");
  if (a_rszName.empty() || szPath == nullptr) return StrA();
  for (const StrA& szFolder : _Explode(szPath, ":")) {
    const StrA szCandidate = (szFolder.empty() ? StrA(".") : szFolder) + "/" + a_rszName;
    struct stat fileStatus {};
    // Folders usually carry the execute permission too, hence the test for a regular file. The
    // first match in PATH order wins.
    if (stat(szCandidate.c_str(), &fileStatus) == 0 && S_ISREG(fileStatus.st_mode) &&
        access(szCandidate.c_str(), X_OK) == 0) {
      return szCandidate;
    }
  }
  return StrA();
}

}  // namespace Mavix::Utils
