// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <vector>

#include "foundation/Str.h"

namespace Mavix::Utils {

// Starts a program found on PATH with an argument vector (no shell is
// involved), waits for it and returns its exit status; -1 when it could not
// be started or did not exit by itself. Its standard output is collected into
// a_pszOutput when given.
int _RunProgram(const std::vector<StrA>& a_vszArguments, StrA* a_pszOutput);

// The full path of an executable program of that name on PATH, or empty.
StrA _FindProgram(const StrA& a_rszName);

// A program started as _RunProgram starts one, that the caller polls instead
// of waiting for: a GUI thread goes on answering while it runs. The program
// gets a process group of its own, so that ending it ends whatever it started.
class CChildProgram {
 public:
  CChildProgram() = default;
  // Ends a program still running.
  ~CChildProgram();
  CChildProgram(const CChildProgram&) = delete;
  CChildProgram& operator=(const CChildProgram&) = delete;

  // False when it could not be started, or one is running already.
  bool Start(const std::vector<StrA>& a_vszArguments);
  // Takes what the program has written so far, without waiting; true once it
  // has exited (then Output and ExitStatus are final and Running is false).
  bool Poll();
  // Asks the program to end (SIGTERM), kills it when it has not ended after a
  // moment, and reaps it. What it wrote is dropped.
  void End();

  bool Running() const { return _nProcess > 0; }
  pid_t Process() const { return _nProcess; }
  const StrA& Output() const { return _szOutput; }
  // The exit status after Poll gave true; -1 when the program did not exit by
  // itself (or someone else reaped it).
  int ExitStatus() const { return _nExitStatus; }

 private:
  void _OutputRead();
  void _Finish(int a_nExitStatus);

  pid_t _nProcess = 0;
  int _nOutput = -1;
  StrA _szOutput;
  int _nExitStatus = -1;
};

}  // namespace Mavix::Utils
