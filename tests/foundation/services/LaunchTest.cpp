// SPDX-License-Identifier: GPL-3.0-or-later
// Execute and the open-file dialog, run against stand-in programs that the
// tests put on PATH in place of xdg-open, zenity and kdialog.

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "foundation/services/Files.h"

namespace Mavix::Utils::Files {
namespace {

using Mavix::Testing::CScopedEnvironment;
using Mavix::Testing::CTempFolder;
using Mavix::Testing::ReadFile;
using Mavix::Testing::WriteProgram;

class LaunchTest : public ::testing::Test {
 protected:
  // A stand-in that records its arguments, prints a_szOutput and exits with a_nExit.
  void AddProgram(const char* a_szName, const char* a_szOutput, int a_nExit) {
    WriteProgram(_bin / a_szName, "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                                      (_bin / a_szName) + ".args'\nprintf '" + a_szOutput +
                                      "'\nexit " + std::to_string(a_nExit) + "\n");
  }

  std::vector<std::string> Arguments(const char* a_szName) const {
    const std::string szRecorded = ReadFile(_bin / a_szName + ".args");
    std::vector<std::string> vszArguments;
    for (size_t nStart = 0; nStart < szRecorded.size();) {
      const size_t nEnd = szRecorded.find('\0', nStart);
      vszArguments.push_back(szRecorded.substr(nStart, nEnd - nStart));
      nStart = nEnd + 1;
    }
    return vszArguments;
  }

  CTempFolder _bin;
  // /bin stays reachable for the stand-ins' own shell; the real programs are not there.
  CScopedEnvironment _path{"PATH", _bin.Path() + ":/bin"};
  CScopedEnvironment _desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
};

TEST_F(LaunchTest, ExecutePassesTheFileAsOneArgument) {
  AddProgram("xdg-open", "", 0);
  const struct {
    const char* szFile;
    const char* szPassed;
  } aCases[] = {
      {"/tmp/a b; rm -rf x $(id) `id`.wav", "/tmp/a b; rm -rf x $(id) `id`.wav"},
      {"-help", "./-help"},
      {"relative.txt", "relative.txt"},
  };
  for (const auto& c : aCases) {
    EXPECT_TRUE(Execute(c.szFile)) << c.szFile;
    EXPECT_EQ(Arguments("xdg-open"), std::vector<std::string>{c.szPassed});
  }
}

TEST_F(LaunchTest, ExecuteFailsWhenTheOpenerFailsOrIsMissing) {
  EXPECT_FALSE(Execute("/tmp/x.txt"));
  AddProgram("xdg-open", "", 4);
  EXPECT_FALSE(Execute("/tmp/x.txt"));
}

TEST_F(LaunchTest, ZenityShowsTheFileTypesAndGivesTheChosenPaths) {
  AddProgram("zenity", "/m/a.wav\\n/m/b c.aif\\n", 0);
  const StrListA vszChosen = GetFileOpenDialog("wav|||aif", true);
  EXPECT_EQ(std::vector<StrA>(vszChosen.begin(), vszChosen.end()),
            (std::vector<StrA>{"/m/a.wav", "/m/b c.aif"}));
  EXPECT_EQ(Arguments("zenity"),
            (std::vector<std::string>{"--file-selection", "--multiple", "--separator=\n",
                                      "--file-filter=wav aif | *.wav *.WAV *.aif *.AIF"}));
}

TEST_F(LaunchTest, SingleSelectionAsksForOneFile) {
  AddProgram("zenity", "/m/a.wav\\n", 0);
  const StrListA vszChosen = GetFileOpenDialog("*.fxp", false);
  EXPECT_EQ(std::vector<StrA>(vszChosen.begin(), vszChosen.end()), std::vector<StrA>{"/m/a.wav"});
  EXPECT_EQ(Arguments("zenity"),
            (std::vector<std::string>{"--file-selection", "--file-filter=fxp | *.fxp *.FXP"}));
}

TEST_F(LaunchTest, CancelGivesAnEmptyList) {
  AddProgram("zenity", "", 1);
  EXPECT_FALSE(GetFileOpenDialog("wav", true));
}

TEST_F(LaunchTest, NoDialogProgramGivesAnEmptyList) {
  EXPECT_FALSE(GetFileOpenDialog("wav", true));
}

TEST_F(LaunchTest, KdeDesktopsUseKdialog) {
  AddProgram("zenity", "/wrong\\n", 0);
  AddProgram("kdialog", "/k/a.wav\\n/k/b.wav\\n", 0);
  const CScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "KDE");
  const StrListA vszChosen = GetFileOpenDialog("wav", true);
  EXPECT_EQ(std::vector<StrA>(vszChosen.begin(), vszChosen.end()),
            (std::vector<StrA>{"/k/a.wav", "/k/b.wav"}));
  EXPECT_EQ(Arguments("kdialog"),
            (std::vector<std::string>{"--multiple", "--separate-output", "--getopenfilename", ".",
                                      "*.wav *.WAV|wav"}));
}

TEST_F(LaunchTest, KdialogServesWhenItIsTheOnlyDialog) {
  AddProgram("kdialog", "/k/a.wav\\n", 0);
  const StrListA vszChosen = GetFileOpenDialog("wav", false);
  EXPECT_EQ(std::vector<StrA>(vszChosen.begin(), vszChosen.end()), std::vector<StrA>{"/k/a.wav"});
}

}  // namespace
}  // namespace Mavix::Utils::Files
