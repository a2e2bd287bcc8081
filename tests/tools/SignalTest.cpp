// SPDX-License-Identifier: GPL-3.0-or-later
// A render ended by a signal leaves nothing behind, neither the output nor
// its temporary file, and dies by that signal, as a program without a handler
// would: shells report 128 + the signal number, and a shell loop stops at
// Ctrl-C. A reader that went away (SIGPIPE) ends it without a word.

#include <fcntl.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "GraviqProcess.h"

namespace GraviqTest {
namespace {

struct SSignalCase {
  char const* szName;
  int nSignal;
  bool bMessage;  // "interrupted by ..." on standard error
};

std::ostream& operator<<(std::ostream& a_rStream, SSignalCase const& a_rCase) { return a_rStream << a_rCase.szName; }

bool _Running(pid_t a_nPid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(a_nPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// A folder whose in.wav is a FIFO that holds the start of a long file and
// then nothing more until the test lets it go: graviq waits inside the
// render, its temporary file open, for as long as the test needs.
class CStalledInput {
 public:
  CStalledInput() {
    CScratchFolder source;
    AudioWrite(source / "long.wav", Sine(440.0, 0.25, 48000, 10.0, 2));
    const std::string szStart = FileText(source / "long.wav").substr(0, 32768);
    EXPECT_EQ(mkfifo((folder / "in.wav").c_str(), 0644), 0);
    _nHold = open((folder / "in.wav").c_str(), O_RDWR);
    EXPECT_EQ(write(_nHold, szStart.data(), szStart.size()), static_cast<ssize_t>(szStart.size()));
  }
  ~CStalledInput() { Release(); }
  void Release() {
    if (_nHold >= 0) close(_nHold);
    _nHold = -1;
  }
  // Waits until graviq, or a child of a_nPid, has the temporary file of
  // a_rszOut open; false when a_nPid ended first.
  bool RenderStarted(pid_t a_nPid, std::string const& a_rszOut) const {
    for (;;) {
      for (std::string const& rszName : folder.Listing())
        if (rszName.rfind("." + a_rszOut + ".graviq-", 0) == 0) return true;
      if (!_Running(a_nPid)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  CScratchFolder folder;

 private:
  int _nHold = -1;
};

class RenderSignal : public ::testing::TestWithParam<SSignalCase> {};

TEST_P(RenderSignal, DiesByTheSignalAndLeavesNothing) {
  SSignalCase const& rCase = GetParam();
  CStalledInput input;
  const std::set<std::string> vszBefore = input.folder.Listing();
  SLaunch launch;
  launch.szFolder = input.folder.Path();
  launch.vszArgs = {"render", "in.wav", "out.wav"};
  CLaunched graviq(launch);
  EXPECT_TRUE(input.RenderStarted(graviq.Pid(), "out.wav")) << "graviq ended before it opened its output";
  kill(graviq.Pid(), rCase.nSignal);
  input.Release();
  const SRun run = graviq.Wait();

  EXPECT_EQ(run.nSignal, rCase.nSignal) << "exit status " << run.nStatus << ": " << run.szErr;
  if (rCase.bMessage)
    EXPECT_NE(run.szErr.find(std::string("interrupted by ") + rCase.szName), std::string::npos) << run.szErr;
  else
    EXPECT_EQ(run.szErr, "");
  EXPECT_EQ(input.folder.Listing(), vszBefore);
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderSignal,
                         ::testing::Values(SSignalCase{"SIGINT", SIGINT, true}, SSignalCase{"SIGTERM", SIGTERM, true},
                                           SSignalCase{"SIGHUP", SIGHUP, true}, SSignalCase{"SIGQUIT", SIGQUIT, true},
                                           SSignalCase{"SIGPIPE", SIGPIPE, false}),
                         SCaseName());

// Ctrl-C reaches the whole foreground job: the shell and the graviq it runs.
// bash goes on with its loop when the program exited on its own (it took
// the signal as handled), and stops only when the program died by it.
TEST(RenderSignalInLoop, CtrlCStopsAShellLoop) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is missing (/bin/bash)";
  CStalledInput input;
  AudioWrite(input.folder / "next.wav", Sine(440.0, 0.25, 48000, 0.2, 2));
  SLaunch launch;
  launch.szProgram = "/bin/bash";
  launch.szFolder = input.folder.Path();
  launch.vszArgs = {"-c", "for f in in next; do \"$0\" render $f.wav out-$f.wav -q; done; echo loop ended", GRAVIQ_EXE};
  launch.bOwnGroup = true;
  CLaunched shell(launch);
  EXPECT_TRUE(input.RenderStarted(shell.Pid(), "out-in.wav")) << "the loop ended before graviq opened its output";
  kill(-shell.Pid(), SIGINT);
  input.Release();
  const SRun run = shell.Wait();

  EXPECT_EQ(run.nSignal, SIGINT) << "exit status " << run.nStatus << ": " << run.szOut << run.szErr;
  EXPECT_EQ(run.szOut, "");
  EXPECT_EQ(input.folder.Listing(), (std::set<std::string>{"in.wav", "next.wav"}));
}

// The reader of a pipe goes away, as `graviq render in.wav - | head -c 100`
// does: the write raises SIGPIPE, which ends the render without a word, as
// it ends any filter, and leaves nothing behind.
class RenderPipe : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RenderPipe, ReaderGoneEndsSilentlyBySigpipe) {
  CScratchFolder folder;
  AudioWrite(folder / "in.wav", Sine(440.0, 0.25, 48000, 2.0, 2));
  int aPipe[2];
  ASSERT_EQ(pipe(aPipe), 0);
  close(aPipe[0]);
  SLaunch launch;
  launch.szFolder = folder.Path();
  launch.vszArgs = {"render", "in.wav", "-", "--format", "au"};
  launch.vszArgs.insert(launch.vszArgs.end(), GetParam().begin(), GetParam().end());
  launch.nOutput = aPipe[1];
  CLaunched graviq(launch);
  close(aPipe[1]);
  const SRun run = graviq.Wait();
  EXPECT_EQ(run.nSignal, SIGPIPE) << "exit status " << run.nStatus << ": " << run.szErr;
  EXPECT_EQ(run.szErr, "");
  EXPECT_EQ(folder.Listing(), std::set<std::string>{"in.wav"});
}

INSTANTIATE_TEST_SUITE_P(Options, RenderPipe,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-q"}),
                         [](::testing::TestParamInfo<std::vector<std::string>> const& a_rInfo) {
                           return a_rInfo.param.empty() ? std::string("Report") : std::string("Quiet");
                         });

}  // namespace
}  // namespace GraviqTest
