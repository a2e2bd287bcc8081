// SPDX-License-Identifier: GPL-3.0-or-later
#include <errno.h>
#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"
#include "foundation/services/Files.h"

namespace Mavix::Utils::Files {
namespace {

using Mavix::Testing::CScopedEnvironment;
using Mavix::Testing::CTempFolder;
using Mavix::Testing::WriteFile;

TEST(FoldersTest, TempFolderAlwaysEndsWithASlash) {
  const struct {
    std::optional<std::string> szTmpDir;
    const char* szExpected;
  } aCases[] = {
      {"/var/tmp/x", "/var/tmp/x/"}, {"/var/tmp/x/", "/var/tmp/x/"},
      {std::nullopt, "/tmp/"},       {"", "/tmp/"},
      {"relative", "/tmp/"},
  };
  for (const auto& c : aCases) {
    const CScopedEnvironment tmpDir("TMPDIR", c.szTmpDir);
    EXPECT_EQ(GetDirTemp(), c.szExpected) << c.szTmpDir.value_or("(unset)");
  }
}

class UserFoldersTest : public ::testing::Test {
 protected:
  CTempFolder _home;
  CScopedEnvironment _homeVariable{"HOME", _home.Path()};
  CScopedEnvironment _configHome{"XDG_CONFIG_HOME", std::nullopt};
  CScopedEnvironment _musicVariable{"XDG_MUSIC_DIR", std::nullopt};
  CScopedEnvironment _documentsVariable{"XDG_DOCUMENTS_DIR", std::nullopt};
  CScopedEnvironment _desktopVariable{"XDG_DESKTOP_DIR", std::nullopt};
};

TEST_F(UserFoldersTest, WithoutConfigurationTheHomeDefaultsServe) {
  EXPECT_EQ(GetDirMusic(), _home / "Music");
  EXPECT_EQ(GetDirDesktop(), _home / "Desktop");
  EXPECT_EQ(GetDirDocuments(), _home / "Documents");
}

TEST_F(UserFoldersTest, TheUserDirsFileComesFirstThenTheEnvironment) {
  std::filesystem::create_directories(_home / ".config");
  WriteFile(_home / ".config/user-dirs.dirs",
            "XDG_MUSIC_DIR=\"$HOME/Tunes\"\nXDG_DESKTOP_DIR=\"/srv/desk/\"\n");
  const CScopedEnvironment music("XDG_MUSIC_DIR", "/ignored/because/configured");
  const CScopedEnvironment documents("XDG_DOCUMENTS_DIR", "/from/environment/");
  EXPECT_EQ(GetDirMusic(), _home / "Tunes");
  EXPECT_EQ(GetDirDesktop(), "/srv/desk");
  EXPECT_EQ(GetDirDocuments(), "/from/environment");
}

TEST_F(UserFoldersTest, ConfigHomeNamesWhereTheFileIs) {
  const CTempFolder config;
  WriteFile(config / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Elsewhere\"\n");
  const CScopedEnvironment configHome("XDG_CONFIG_HOME", config.Path());
  EXPECT_EQ(GetDirMusic(), _home / "Elsewhere");
}

TEST(DirectoryCreateTest, CreatesMissingParentsAndAcceptsExistingFolders) {
  const CTempFolder folder;
  EXPECT_TRUE(DirectoryCreate(folder / "a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
  EXPECT_TRUE(DirectoryCreate(folder / "a/b/c"));
  EXPECT_TRUE(DirectoryCreate(folder.Path()));
  WriteFile(folder / "file", "x");
  EXPECT_FALSE(DirectoryCreate(folder / "file"));
  EXPECT_FALSE(DirectoryCreate(folder / "file/below"));
}

TEST(TempFileTest, NamesAreTimeStampsInTheTemporaryFolder) {
  const CTempFolder folder;
  const CScopedEnvironment tmpDir("TMPDIR", folder.Path());
  const std::string szFolder = folder.Path() + "/";
  const std::regex reWav(
      std::regex_replace(szFolder, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
      R"(\d{14}\.wav)");
  EXPECT_TRUE(std::regex_match(GetTempFile("", "wav"), reWav)) << GetTempFile("", "wav");

  const StrA szInSubfolder = GetTempFile("x", "");
  EXPECT_EQ(szInSubfolder.rfind(szFolder + "x/", 0), 0u) << szInSubfolder;
  EXPECT_EQ(szInSubfolder.size(), szFolder.size() + 2 + 14) << szInSubfolder;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "x"));
  EXPECT_FALSE(std::filesystem::exists(szInSubfolder.c_str()));
}

TEST(ModulePathTest, NamesTheRunningExecutable) {
  const StrA szPath = FilePathToThisModule();
  EXPECT_EQ(szPath[0], '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(szPath.c_str()));
  EXPECT_EQ(std::filesystem::path(szPath.c_str()).filename(), program_invocation_short_name);
}

using FoldersDeathTest = ::testing::Test;

TEST(FoldersDeathTest, EmptyPathsStop) {
  EXPECT_DEATH((void)DirectoryCreate(""), "a_rszPath");
  EXPECT_DEATH((void)Execute(""), "a_rszFilePath");
  EXPECT_DEATH(DirectoryClearRecursive(""), "a_rszDirectory");
  EXPECT_DEATH((void)GetFileOpenDialog("", false), "vszFilters");
}

}  // namespace
}  // namespace Mavix::Utils::Files
