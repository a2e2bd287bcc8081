// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraviqProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace GraviqTest {

// Starts a program by fork and execv and lets the test go on while it runs. The constructor
// prepares the strings, and the child then sets up signals, descriptors, group, folder,
// environment and user before the exec; a step it checks and finds failed ends it with status 127.
// Wait reaps the child and reads the captured output, while the destructor kills a child nobody
// waited for. CDrain separately empties a descriptor on a thread.
CLaunched::CLaunched(SLaunch const& a_rLaunch) {
  const std::string szOut = _capture / "out", szErr = _capture / "err";
  std::vector<std::string> vszArgs = a_rLaunch.vszArgs;
  std::string szProgram = a_rLaunch.szProgram;
  std::vector<char*> vpArgs{szProgram.data()};
  for (std::string& rszArg : vszArgs) vpArgs.push_back(rszArg.data());
  vpArgs.push_back(nullptr);
  std::vector<std::string> vszEnvironment = a_rLaunch.vszEnvironment;

  _nPid = fork();
  if (_nPid != 0) {
    if (_nPid < 0) ADD_FAILURE() << "fork failed";
    return;
  }
  // The child: what the test does not hand over, it neither inherits nor ignores.
  for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(nSignal, SIG_DFL);
  const int nIn = a_rLaunch.nInput >= 0 ? a_rLaunch.nInput : open("/dev/null", O_RDONLY);
  const int nOut = a_rLaunch.nOutput >= 0 ? a_rLaunch.nOutput : open(szOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int nErr = open(szErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (nIn < 0 || nOut < 0 || nErr < 0 || dup2(nIn, 0) < 0 || dup2(nOut, 1) < 0 || dup2(nErr, 2) < 0) _exit(127);
  // This also closes pipe ends copied by the fork. A child still holding the write end of its own
  // input pipe would never see the end of that input.
  for (int nDescriptor = 3; nDescriptor < 1024; ++nDescriptor) close(nDescriptor);
  if (a_rLaunch.bOwnGroup && setpgid(0, 0) != 0) _exit(127);
  if (chdir(a_rLaunch.szFolder.c_str()) != 0) _exit(127);
  for (std::string& rszVariable : vszEnvironment) putenv(rszVariable.data());
  // The user id changes last, because dropping it first would take away the right to change the
  // groups.
  if (a_rLaunch.nUser >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(a_rLaunch.nUser)) != 0 ||
                               setuid(static_cast<uid_t>(a_rLaunch.nUser)) != 0))
    _exit(127);
  execv(vpArgs[0], vpArgs.data());
  _exit(127);
}

CLaunched::~CLaunched() {
  if (_nPid <= 0) return;
  kill(_nPid, SIGKILL);
  waitpid(_nPid, nullptr, 0);
}

SRun CLaunched::Wait() {
  SRun run;
  int nWaitStatus = 0;
  if (_nPid > 0 && waitpid(_nPid, &nWaitStatus, 0) == _nPid) {
    if (WIFEXITED(nWaitStatus)) run.nStatus = WEXITSTATUS(nWaitStatus);
    if (WIFSIGNALED(nWaitStatus)) run.nSignal = WTERMSIG(nWaitStatus);
  }
  // A reaped id may be given to another process, so the destructor must not signal it. A second
  // Wait returns status -1.
  _nPid = -1;
  run.szOut = FileText(_capture / "out");
  run.szErr = FileText(_capture / "err");
  return run;
}

SRun GraviqLaunch(SLaunch const& a_rLaunch) { return CLaunched(a_rLaunch).Wait(); }

struct CDrain::SState {
  int nDescriptor;
  std::string szBytes;
  std::thread reader;
};

CDrain::CDrain(int a_nDescriptor) : _pState(new SState{a_nDescriptor, {}, {}}) {
  _pState->reader = std::thread([pState = _pState] {
    char aBuffer[65536];
    for (;;) {
      const ssize_t nRead = read(pState->nDescriptor, aBuffer, sizeof aBuffer);
      if (nRead <= 0) break;
      pState->szBytes.append(aBuffer, static_cast<size_t>(nRead));
    }
  });
}

// Joins before closing, so it blocks until the writers have closed their ends.
CDrain::~CDrain() {
  if (_pState->reader.joinable()) _pState->reader.join();
  close(_pState->nDescriptor);
  delete _pState;
}

// The join is what lets szBytes do without a lock: the reader has finished before the test looks
// at it.
std::string CDrain::Bytes() {
  if (_pState->reader.joinable()) _pState->reader.join();
  return _pState->szBytes;
}

int NobodyUser() {
  passwd const* pUser = getpwnam("nobody");
  return pUser ? static_cast<int>(pUser->pw_uid) : 65534;
}

}  // namespace GraviqTest
