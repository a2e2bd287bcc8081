// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// graviq started as a process the test can feed, read and signal while it
// runs: standard input and output on descriptors of the test's choosing, more
// environment variables, another user.

#include <sys/types.h>

#include <string>
#include <vector>

#include "GraviqRun.h"

namespace GraviqTest {

struct SLaunch {
  std::vector<std::string> vszArgs;
  std::string szFolder;                     // the working folder
  std::vector<std::string> vszEnvironment;  // NAME=VALUE, set on top of the test's own
  int nInput = -1;                          // the child's standard input, else /dev/null
  int nOutput = -1;                         // the child's standard output, else captured
  int nUser = -1;                           // run as this user id (the test runs as root)
  bool bOwnGroup = false;                   // a process group of its own, as a shell's foreground job
  std::string szProgram = GRAVIQ_EXE;
};

class CLaunched {
 public:
  explicit CLaunched(SLaunch const& a_rLaunch);
  ~CLaunched();  // a child still running is killed
  CLaunched(CLaunched const&) = delete;
  CLaunched& operator=(CLaunched const&) = delete;
  pid_t Pid() const { return _nPid; }
  // Waits for the end; nStatus is -1 when the child did not exit normally.
  SRun Wait();

 private:
  CScratchFolder _capture;
  pid_t _nPid = -1;
};

SRun GraviqLaunch(SLaunch const& a_rLaunch);

// Reads a descriptor to its end on a thread of its own, so that a child
// writing into a pipe never waits for the test.
class CDrain {
 public:
  explicit CDrain(int a_nDescriptor);  // takes the descriptor over
  ~CDrain();
  CDrain(CDrain const&) = delete;
  CDrain& operator=(CDrain const&) = delete;
  std::string Bytes();  // waits for the end

 private:
  struct SState;
  SState* _pState;
};

// The user nobody, for running as someone other than root.
int NobodyUser();

}  // namespace GraviqTest
