// A render ended by a signal leaves nothing behind, neither the output nor
// its temporary file, and exits with 128 + the signal number, as shells
// report a program that a signal ended.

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
};

std::ostream& operator<<(std::ostream& a_rStream, SSignalCase const& a_rCase) { return a_rStream << a_rCase.szName; }

bool _Running(pid_t a_nPid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(a_nPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

class RenderSignal : public ::testing::TestWithParam<SSignalCase> {};

// The input is a FIFO that holds the start of a long file and then nothing
// more until the test closes it: graviq waits inside the render, its
// temporary file open, for as long as the test needs.
TEST_P(RenderSignal, EndsWith128PlusTheSignalAndNothingLeft) {
  SSignalCase const& rCase = GetParam();
  CScratchFolder folder, source;
  AudioWrite(source / "long.wav", Sine(440.0, 0.25, 48000, 10.0, 2));
  const std::string szStart = FileText(source / "long.wav").substr(0, 32768);
  ASSERT_EQ(mkfifo((folder / "in.wav").c_str(), 0644), 0);
  const int nHold = open((folder / "in.wav").c_str(), O_RDWR);
  ASSERT_EQ(write(nHold, szStart.data(), szStart.size()), static_cast<ssize_t>(szStart.size()));
  const std::set<std::string> vszBefore = folder.Listing();

  SLaunch launch;
  launch.szFolder = folder.Path();
  launch.vszArgs = {"render", "in.wav", "out.wav"};
  CLaunched graviq(launch);
  bool bTempSeen = false;
  while (!bTempSeen && _Running(graviq.Pid())) {
    for (std::string const& rszName : folder.Listing()) bTempSeen |= rszName.rfind(".out.wav.graviq-", 0) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(bTempSeen) << "graviq ended before it opened its output";
  kill(graviq.Pid(), rCase.nSignal);
  close(nHold);
  const SRun run = graviq.Wait();

  EXPECT_EQ(run.nStatus, 128 + rCase.nSignal) << run.szErr;
  EXPECT_NE(run.szErr.find(std::string("interrupted by ") + rCase.szName), std::string::npos) << run.szErr;
  EXPECT_EQ(folder.Listing(), vszBefore);
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderSignal,
                         ::testing::Values(SSignalCase{"SIGINT", SIGINT}, SSignalCase{"SIGTERM", SIGTERM},
                                           SSignalCase{"SIGHUP", SIGHUP}, SSignalCase{"SIGQUIT", SIGQUIT},
                                           SSignalCase{"SIGPIPE", SIGPIPE}),
                         SCaseName());

// The reader of a pipe goes away: the write raises SIGPIPE, and the render
// ends the same way.
TEST(RenderPipe, ReaderGoneEndsWithSigpipe) {
  CScratchFolder folder;
  AudioWrite(folder / "in.wav", Sine(440.0, 0.25, 48000, 2.0, 2));
  int aPipe[2];
  ASSERT_EQ(pipe(aPipe), 0);
  close(aPipe[0]);
  SLaunch launch;
  launch.szFolder = folder.Path();
  launch.vszArgs = {"render", "in.wav", "-", "--format", "au"};
  launch.nOutput = aPipe[1];
  CLaunched graviq(launch);
  close(aPipe[1]);
  const SRun run = graviq.Wait();
  EXPECT_EQ(run.nStatus, 128 + SIGPIPE) << run.szErr;
  EXPECT_EQ(folder.Listing(), std::set<std::string>{"in.wav"});
}

}  // namespace
}  // namespace GraviqTest
