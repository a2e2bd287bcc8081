// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/services/Files.h"
#include "foundation/services/FilesInternal.h"

namespace Mavix::Utils::Files {
namespace {

using Mavix::Testing::CTempFolder;
using Mavix::Testing::WriteFile;

struct SPathCase {
  const char* szInput;
  const char* szExpected;
};

TEST(PathsTest, NormalizeCleansSeparators) {
  const SPathCase aCases[] = {
      {"C:\\dir\\.\\file.txt", "C:/dir/file.txt"},
      {"a///b", "a/b"},
      {"//server/share//x", "//server/share/x"},
      {"\\\\server\\share\\x", "//server/share/x"},
      {"a/../b", "a/../b"},
      {"/./././a", "/a"},
      {"", ""},
      {"/", "/"},
      {"//", "//"},
  };
  for (const SPathCase& c : aCases) EXPECT_EQ(_PathNormalize(c.szInput), c.szExpected) << c.szInput;
}

TEST(PathsTest, FolderKeepsTheLastSeparator) {
  const SPathCase aCases[] = {
      {"/Users/b/Documents/project.prj", "/Users/b/Documents/"},
      {"C:\\x\\y.txt", "C:/x/"},
      {"file.txt", "file.txt"},
      {"/a//b/", "/a/b/"},
  };
  for (const SPathCase& c : aCases) EXPECT_EQ(_PathFolder(c.szInput), c.szExpected) << c.szInput;
}

struct SRelativeCase {
  const char* szPath;
  const char* szReference;
  const char* szExpected;
};

TEST(PathsTest, FilePathRelativeToTheReferenceFolder) {
  const SRelativeCase aCases[] = {
      {"/Users/a/Music/song.wav", "/Users/a/Documents/project.prj", "./../Music/song.wav"},
      {"/Users/a/Documents/sub/x.wav", "/Users/a/Documents/project.prj", "./sub/x.wav"},
      {"/Users/a/Documents/x.wav", "/Users/a/Documents/project.prj", "./x.wav"},
      {"/a/b/x.wav", "/a/b/", "./x.wav"},
      {"D:/x.wav", "C:/a/p.prj", "./../../D:/x.wav"},
      {"C:\\a\\x.wav", "C:/a/p.prj", "./x.wav"},
      {"/a/b/p.prj", "/a/b/p.prj", ""},
      {"/a/b", "/a/b/p.prj", ""},
      {"/a", "/a/b/p.prj", ""},
      {"", "/a/b/p.prj", ""},
      // Past the end of a fully matching reference: from its folder on.
      {"/a/b/c.wav", "/a/b", "./b/c.wav"},
      {"/a/b/c/d.wav", "/a", "./a/b/c/d.wav"},
  };
  for (const SRelativeCase& c : aCases) {
    EXPECT_EQ(FilePathRelative(c.szPath, c.szReference), c.szExpected)
        << c.szPath << " to " << c.szReference;
  }
}

struct SVersionCase {
  const char* szVersion1;
  const char* szVersion2;
  bool bGreater;
};

TEST(PathsTest, VersionsCompareAsNumbers) {
  const SVersionCase aCases[] = {
      {"1.0.1", "1.0.0", true},      {"1.10", "1.9", true}, {"2", "10", false},
      {"1.0.0", "1.0.0", false},     {"1.a", "1.0", false}, {"1.0", "1.0.1", false},
      {"1.0.1", "1.0", true},        {"1.0.0", "1", false}, {"2.0", "1.99.99", true},
      {"1.0.0.0", "1.0.0.0", false},
  };
  for (const SVersionCase& c : aCases) {
    EXPECT_EQ(IsVersion1greater2(c.szVersion1, c.szVersion2), c.bGreater)
        << c.szVersion1 << " > " << c.szVersion2;
  }
}

// The relative path's round trip: a file found again after its project moved.
TEST(PathsTest, RelinkFindsAMovedFileThroughItsRelativePath) {
  const CTempFolder folder;
  std::filesystem::create_directories(folder / "new/Music");
  std::filesystem::create_directories(folder / "new/Documents");
  WriteFile(folder / "new/Music/song.wav", "x");
  const StrA szOld = "/nonexistent/old/Music/song.wav";
  const StrA szRelative = FilePathRelative(szOld, "/nonexistent/old/Documents/project.prj");
  ASSERT_EQ(szRelative, "./../Music/song.wav");
  EXPECT_EQ(Relink(szOld, szRelative, folder / "new/Documents/project.prj"),
            folder.Path() + "/new/Documents/../Music/song.wav");
}

TEST(PathsTest, RelinkKeepsTheStoredPathOtherwise) {
  const CTempFolder folder;
  WriteFile(folder / "stored.wav", "x");
  WriteFile(folder / "candidate.wav", "x");
  const StrA szReference = folder / "project.prj";
  const struct {
    const char* szName;
    StrA szStored;
    StrA szRelative;
  } aCases[] = {
      {"stored exists, candidate too", folder / "stored.wav", "./candidate.wav"},
      {"no relative path", folder / "gone.wav", ""},
      {"neither exists", folder / "gone.wav", "./also-gone.wav"},
      {"no stored path", "", "./candidate.wav"},
  };
  for (const auto& c : aCases)
    EXPECT_EQ(Relink(c.szStored, c.szRelative, szReference), c.szStored) << c.szName;
}

TEST(PathsTest, UserDirsConfigLines) {
  const StrA szConfig =
      "# comment\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_MUSIC_DIR=\"$HOME/Mu\\\"sic/\"\n"
      "  XDG_DOCUMENTS_DIR = \"/data/docs//\"\n"
      "XDG_DOCUMENTS_DIR=\"relative/docs\"\n"
      "XDG_VIDEOS_DIR=\"$HOME\"\n"
      "XDG_TEMPLATES_DIR=\"$HOMEx/t\"\n"
      "XDG_PICTURES_DIR=\"$HOME/Pictures\n"
      "XDG_MUSIC_DIRS=\"/wrong\"\n";
  const struct {
    const char* szKey;
    const char* szExpected;
  } aCases[] = {
      {"XDG_DESKTOP_DIR", "/home/u/Desktop"},
      {"XDG_MUSIC_DIR", "/home/u/Mu\"sic"},
      {"XDG_DOCUMENTS_DIR", "/data/docs"},
      {"XDG_VIDEOS_DIR", "/home/u"},
      {"XDG_TEMPLATES_DIR", ""},
      {"XDG_PICTURES_DIR", ""},
      {"XDG_DOWNLOAD_DIR", ""},
  };
  for (const auto& c : aCases)
    EXPECT_EQ(_UserDirFromConfig(szConfig, c.szKey, "/home/u"), c.szExpected) << c.szKey;
}

using PathsDeathTest = ::testing::Test;

TEST(PathsDeathTest, EmptyRequiredArgumentsStop) {
  EXPECT_DEATH((void)FilePathRelative("/a", ""), "a_rszFilePathRelativeTo");
  EXPECT_DEATH((void)IsVersion1greater2("", "1"), "a_rszVersion1");
  EXPECT_DEATH((void)IsVersion1greater2("1", ""), "a_rszVersion2");
  EXPECT_DEATH((void)Relink("/a", "./b", ""), "a_rszPathRelativeTo");
}

}  // namespace
}  // namespace Mavix::Utils::Files
