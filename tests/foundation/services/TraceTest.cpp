// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/services/Trace.h"

namespace Mavix::Debug {
namespace {

using Mavix::Testing::CScopedEnvironment;
using Mavix::Testing::CTempFolder;
using Mavix::Testing::ReadFile;
using Mavix::Testing::WriteFile;

// The Music folder lies in a temporary home. Every test leaves the
// process-wide depth where it found it (at 0).
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(_home / "Music/Orvane/Mavix Graviq");
  }

  std::string TraceFile() const {
    return _home / "Music/Orvane/Mavix Graviq/Mavix Graviq trace.txt";
  }

  CTempFolder _home;
  CScopedEnvironment _homeVariable{"HOME", _home.Path()};
  CScopedEnvironment _configHome{"XDG_CONFIG_HOME", std::nullopt};
  CScopedEnvironment _musicVariable{"XDG_MUSIC_DIR", std::nullopt};
};

TEST_F(TraceTest, OpeningAndClosingLinesStandAtTheInnerDepth) {
  Trace("-Open", true);
  Trace("work", false);
  Trace("+Close", false);
  Trace("done", false);
  EXPECT_EQ(ReadFile(TraceFile()), "|-Open\r\n|work\r\n|+Close\r\ndone\r\n");
}

TEST_F(TraceTest, NewFileHoldsOnlyTheNewLine) {
  WriteFile(TraceFile(), "old line\r\nanother\r\n");
  Trace("fresh", true);
  EXPECT_EQ(ReadFile(TraceFile()), "fresh\r\n");
}

TEST_F(TraceTest, LinesAreAppended) {
  WriteFile(TraceFile(), "first\r\n");
  Trace("second", false);
  EXPECT_EQ(ReadFile(TraceFile()), "first\r\nsecond\r\n");
}

TEST_F(TraceTest, AMissingFileIsStarted) {
  Trace("only", false);
  EXPECT_EQ(ReadFile(TraceFile()), "only\r\n");
}

TEST_F(TraceTest, EmptyTextAndALoneDashCarryTheDepth) {
  Trace("-", true);
  Trace("", false);
  Trace("-", false);
  Trace("", false);
  Trace("+", false);
  Trace("+", false);
  EXPECT_EQ(ReadFile(TraceFile()), "|-\r\n|\r\n||-\r\n||\r\n||+\r\n|+\r\n");
}

TEST_F(TraceTest, BelowZeroNoBarsUntilTheDepthRisesAgain) {
  Trace("+a", true);  // depth -1 afterwards
  Trace("b", false);
  Trace("-c", false);  // depth 0
  Trace("-d", false);  // depth 1
  Trace("+e", false);  // depth 0
  EXPECT_EQ(ReadFile(TraceFile()), "+a\r\nb\r\n-c\r\n|-d\r\n|+e\r\n");
}

TEST_F(TraceTest, WithoutItsFolderTheLineIsLostQuietly) {
  std::filesystem::remove_all(_home / "Music");
  Trace("lost", false);
  Trace("lost too", true);
  EXPECT_FALSE(std::filesystem::exists(_home / "Music"));
}

}  // namespace
}  // namespace Mavix::Debug
