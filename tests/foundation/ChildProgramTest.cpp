// SPDX-License-Identifier: GPL-3.0-or-later
// Programs polled instead of waited for, and the open-file dialog shown by
// one, against stand-in dialog programs that the tests put on PATH.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "foundation/FileDialog.h"
#include "foundation/Process_linux.h"

namespace Mavix::Utils {
namespace {

using Mavix::Testing::CScopedEnvironment;
using Mavix::Testing::CTempFolder;
using Mavix::Testing::ProcessEnded;
using Mavix::Testing::ReadFile;
using Mavix::Testing::WriteProgram;

constexpr auto k_patience = std::chrono::seconds(20);

template <class F>
bool _Within(F a_fnDone) {
  const auto deadline = std::chrono::steady_clock::now() + k_patience;
  while (!a_fnDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class ChildProgramTest : public ::testing::Test {
 protected:
  void AddProgram(const char* a_szName, const std::string& a_rszScript) { WriteProgram(_bin / a_szName, a_rszScript); }
  // The process ids a stand-in wrote into a_szFile once it was running.
  std::vector<pid_t> PidsWritten(const char* a_szFile) {
    std::vector<pid_t> vn;
    if (!_Within([&] { return ReadFile(_bin / a_szFile).find('\n') != std::string::npos; })) return vn;
    std::istringstream in(ReadFile(_bin / a_szFile));
    for (pid_t n = 0; in >> n;) vn.push_back(n);
    return vn;
  }

  CTempFolder _bin;
  // /bin stays reachable for the stand-ins' own shell; the real dialogs are not there.
  CScopedEnvironment _path{"PATH", _bin.Path() + ":/bin"};
  CScopedEnvironment _desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
};

TEST_F(ChildProgramTest, PolledProgramGivesItsWholeOutputAndStatus) {
  const struct {
    const char* szScript;
    size_t cbOutput;
    int nExit;
  } aCases[] = {
      {"printf 'one\\ntwo\\n'\n", 8, 0},
      // More than a pipe holds: read while it runs, or it never ends.
      {"head -c 300000 /dev/zero\nexit 3\n", 300000, 3},
      {"exit 7\n", 0, 7},
  };
  for (const auto& c : aCases) {
    AddProgram("talker", c.szScript);
    CChildProgram program;
    ASSERT_TRUE(program.Start({"talker"})) << c.szScript;
    EXPECT_TRUE(program.Running());
    EXPECT_FALSE(program.Start({"talker"})) << "one at a time";
    ASSERT_TRUE(_Within([&] { return program.Poll(); })) << c.szScript;
    EXPECT_FALSE(program.Running());
    EXPECT_EQ(program.Output().size(), c.cbOutput) << c.szScript;
    EXPECT_EQ(program.ExitStatus(), c.nExit) << c.szScript;
    EXPECT_FALSE(program.Poll());
  }
  // A descriptor the host left open without close-on-exec stays the host's.
  const int nHostFile = open("/dev/null", O_RDONLY);
  ASSERT_GE(nHostFile, 0);
  AddProgram("talker", "[ -e /proc/$$/fd/" + std::to_string(nHostFile) + " ] && echo inherited || echo closed\n");
  for (const bool bWaited : {true, false}) {
    StrA szOutput;
    if (bWaited) {
      EXPECT_EQ(_RunProgram({"talker"}, &szOutput), 0);
    } else {
      CChildProgram program;
      ASSERT_TRUE(program.Start({"talker"}));
      ASSERT_TRUE(_Within([&] { return program.Poll(); }));
      szOutput = program.Output();
    }
    EXPECT_EQ(szOutput, "closed\n") << (bWaited ? "waited for" : "polled");
  }
  close(nHostFile);

  CChildProgram missing;
  EXPECT_FALSE(missing.Start({"no-such-program"}));
  EXPECT_FALSE(missing.Start({}));
  EXPECT_FALSE(missing.Running());
}

TEST_F(ChildProgramTest, ChooserGivesThePathsOnceTheDialogCloses) {
  const struct {
    const char* szOutput;
    int nExit;
    std::vector<StrA> vszPaths;
  } aCases[] = {
      {"/m/a target.txt\\n", 0, {"/m/a target.txt"}},
      {"/m/a.txt\\n/m/b.txt\\n", 0, {"/m/a.txt"}},  // one asked for, one given
      {"", 1, {}},                                    // cancelled
  };
  for (const auto& c : aCases) {
    AddProgram("zenity", std::string("printf '") + c.szOutput + "'\nexit " + std::to_string(c.nExit) + "\n");
    Files::CFileOpenChooser chooser;
    ASSERT_TRUE(chooser.Open("txt|||csv", false));
    EXPECT_TRUE(chooser.IsOpen());
    EXPECT_FALSE(chooser.Open("txt", false)) << "open already";
    std::optional<StrListA> vszChosen;
    ASSERT_TRUE(_Within([&] { return (vszChosen = chooser.Poll()).has_value(); }));
    EXPECT_EQ(std::vector<StrA>(vszChosen->begin(), vszChosen->end()), c.vszPaths);
    EXPECT_FALSE(chooser.IsOpen());
    EXPECT_FALSE(chooser.Poll().has_value());
  }
}

TEST_F(ChildProgramTest, ChooserWithoutADialogProgramOpensNothing) {
  Files::CFileOpenChooser chooser;
  EXPECT_FALSE(chooser.Open("txt", false));
  EXPECT_FALSE(chooser.IsOpen());
  EXPECT_FALSE(chooser.Poll().has_value());
}

// A dialog the user leaves open: polling returns while it is there, and
// closing the chooser (or its going) ends it and whatever it started, also
// when it ignores the polite request.
TEST_F(ChildProgramTest, OpenDialogNeitherBlocksNorOutlivesItsChooser) {
  const char* const aszScripts[] = {
      "echo $$ > pids; exec sleep 600\n",
      "sleep 600 & echo $$ $! > pids; wait\n",
      "trap '' TERM; sleep 600 & echo $$ $! > pids; wait\n",
  };
  for (const char* szScript : aszScripts) {
    for (const bool bClose : {true, false}) {
      std::remove((_bin / "pids").c_str());
      AddProgram("zenity", std::string("cd '") + _bin.Path() + "'\n" + szScript);
      std::vector<pid_t> vnPids;
      {
        Files::CFileOpenChooser chooser;
        ASSERT_TRUE(chooser.Open("txt", false)) << szScript;
        vnPids = PidsWritten("pids");
        ASSERT_FALSE(vnPids.empty()) << szScript;
        EXPECT_EQ(vnPids[0], chooser.Process());
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(chooser.Poll().has_value()) << szScript;
        EXPECT_TRUE(chooser.IsOpen());
        if (bClose) {
          chooser.Close();
          EXPECT_FALSE(chooser.IsOpen());
          EXPECT_FALSE(chooser.Poll().has_value());
        }
      }
      for (pid_t nPid : vnPids) EXPECT_TRUE(_Within([&] { return ProcessEnded(nPid); })) << szScript << " pid " << nPid;
    }
  }
}

}  // namespace
}  // namespace Mavix::Utils
