// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "TestSupport.h"
#include "foundation/services/Files.h"
#include "foundation/services/FilesInternal.h"

namespace Mavix::Utils::Files {
namespace {

using Mavix::Testing::CScopedWorkingDirectory;
using Mavix::Testing::CTempFolder;
using Mavix::Testing::ReadFile;
using Mavix::Testing::WriteFile;

// A size that none of the test files has, so finding it again shows that Read() did not write to
// the variable.
constexpr uint64_t kUntouched = 0xDEADBEEF;

class FilesTest : public ::testing::Test {
 protected:
  // Must stay above _workingDirectory, which takes its path: members are built in this order and
  // destroyed in reverse.
  CTempFolder _folder;
  CScopedWorkingDirectory _workingDirectory{_folder.Path()};
};

TEST_F(FilesTest, ReadGivesTheDataFollowedByTwoZeroBytes) {
  WriteFile(_folder / "three", "abc");
  uint64_t cbSize = kUntouched;
  // The caller owns the array that Read() returns and has to free it with delete[].
  const std::unique_ptr<uint8_t[]> pData(Read(_folder / "three", &cbSize));
  ASSERT_TRUE(pData);
  EXPECT_EQ(cbSize, 3u);
  // The size counts the data only, so the two zero bytes lie beyond cbSize, at offsets 3 and 4.
  EXPECT_EQ(std::memcmp(pData.get(), "abc\0\0", 5), 0);
}

TEST_F(FilesTest, NothingToReadGivesNullAndLeavesTheSize) {
  WriteFile(_folder / "empty", "");
  std::filesystem::create_directory(_folder / "folder");
  // An empty file gives the same null as a missing one or a folder, so callers cannot tell them
  // apart, and must not use the size after a null unless they set it themselves.
  for (const std::string& szPath : {_folder / "empty", _folder / "missing", _folder / "folder"}) {
    uint64_t cbSize = kUntouched;
    EXPECT_EQ(Read(szPath, &cbSize), nullptr) << szPath;
    EXPECT_EQ(cbSize, kUntouched) << szPath;
  }
}

TEST_F(FilesTest, WriteReplacesTheWholeFile) {
  const StrA szPath = _folder / "out.bin";
  WriteFile(szPath, "a much longer old content");
  // The zero byte in the middle shows that the length comes from the size argument and not from a
  // terminator.
  const char aData[] = {'x', '\0', 'y'};
  EXPECT_EQ(Write(szPath, aData, sizeof aData), 3u);
  EXPECT_EQ(ReadFile(szPath), std::string(aData, 3));
}

TEST_F(FilesTest, WriteIntoAMissingFolderWritesNothing) {
  EXPECT_EQ(Write(_folder / "no/such/folder/file", "x", 1), 0u);
  // Write() does not create parent folders, not even the first of them.
  EXPECT_FALSE(std::filesystem::exists(_folder / "no"));
}

TEST_F(FilesTest, DeleteAndIsExistsOnFilesAndFolders) {
  WriteFile(_folder / "file", "x");
  std::filesystem::create_directory(_folder / "folder");
  EXPECT_TRUE(IsExists(_folder / "file"));
  EXPECT_TRUE(IsExists(_folder / "folder"));
  EXPECT_FALSE(IsExists(_folder / "missing"));
  EXPECT_TRUE(Delete(_folder / "file"));
  EXPECT_FALSE(IsExists(_folder / "file"));
  // Deleting what is already gone reports false, so false does not mean that the file is still
  // there.
  EXPECT_FALSE(Delete(_folder / "file"));
}

// Each location names a file in the working directory that holds "data";
// whether that file is used shows which kind the location was taken for.
struct SKindCase {
  // Relative, so it names a file in the temporary working directory of the fixture.
  const char* szLocation;
  bool bReadsFile;
  bool bWritesFile;
  // Delete() and IsExists() share one flag because they agree in every case, yet they can differ
  // from reading and writing: "https:" is not read as a file but is found and deleted as one.
  bool bDeletesAndFindsFile;
};

TEST_F(FilesTest, LocationKindDecidesWhereDataGoes) {
  // Kinds are told by case and by the whole marker. "clipboard:" is special but "clipboard"
  // without the colon is a file, as are "HTTP" and "HKEY". Only the HKEY_CURRENT_USER row keeps
  // all four functions away from the file.
  const SKindCase aCases[] = {
      {"HKEY_CURRENT_USER", false, false, false},
      {"clipboard:", false, false, true},
      {"clipboard:x", false, false, true},
      {"https:", false, false, true},
      {"http:", false, false, true},
      {"HTTP", true, true, true},
      {"Http", true, true, true},
      {"ht", true, true, true},
      {"HK", true, true, true},
      {"HKEY", true, true, true},
      {"clip", true, true, true},
      {"clipboard", true, true, true},
  };
  for (const SKindCase& c : aCases) {
    SCOPED_TRACE(c.szLocation);
    WriteFile(c.szLocation, "data");
    const std::unique_ptr<uint8_t[]> pData(Read(c.szLocation));
    EXPECT_EQ(pData != nullptr, c.bReadsFile);
    EXPECT_EQ(Write(c.szLocation, "new", 3), c.bWritesFile ? 3u : 0u);
    EXPECT_EQ(ReadFile(c.szLocation), c.bWritesFile ? "new" : "data");
    // Has to come before Delete(), which removes the file in most rows.
    EXPECT_EQ(IsExists(c.szLocation), c.bDeletesAndFindsFile);
    EXPECT_EQ(Delete(c.szLocation), c.bDeletesAndFindsFile);
    EXPECT_EQ(std::filesystem::exists(c.szLocation), !c.bDeletesAndFindsFile);
    // Clears the file that Delete() left in the HKEY_CURRENT_USER row; in the other rows nothing
    // is left, and remove() then returns false without throwing.
    std::filesystem::remove(c.szLocation);
  }
}

TEST_F(FilesTest, ProtocolTestComparesTheWholePrefix) {
  // Only the start has to match, so "https" passes a test for "http". A caller that must tell the
  // two apart needs a longer prefix.
  EXPECT_TRUE(_IsProtocol("https://x", "http"));
  EXPECT_TRUE(_IsProtocol("http", "http"));
  EXPECT_FALSE(_IsProtocol("htt", "http"));
  EXPECT_FALSE(_IsProtocol("HTTP://x", "http"));
}

TEST_F(FilesTest, DeleteOfAWebAddressLooksForAFile) { EXPECT_FALSE(Delete("http://127.0.0.1/x")); }

TEST_F(FilesTest, NarrowFromFileStopsAtTheFirstZeroByte) {
  // The explicit length of 5 is needed: built from the literal alone, the string would end at the
  // zero byte and the test would lose its point.
  WriteFile(_folder / "zero", std::string("ab\0cd", 5));
  StrA szText = "old";
  // Comparing addresses shows that FromFile() returns the string itself and not a copy, so calls
  // can be chained.
  EXPECT_EQ(&szText.FromFile(_folder / "zero"), &szText);
  EXPECT_EQ(szText, "ab");
}

TEST_F(FilesTest, FromFileWithoutDataKeepsTheOldText) {
  WriteFile(_folder / "empty", "");
  for (const std::string& szPath : {_folder / "empty", _folder / "missing"}) {
    StrA szText = "old";
    // The return value gives no sign of failure; a caller sees only that the text has not changed.
    EXPECT_EQ(szText.FromFile(szPath), "old");
    StrW szWide = L"old";
    EXPECT_EQ(szWide.FromFile(szPath, eCodePage::UTF8), L"old");
  }
}

TEST_F(FilesTest, WideFromFileKeepsAByteOrderMark) {
  // The first three bytes are the UTF-8 byte order mark and arrive as U+FEFF; the last two are
  // U+00E9. Code that compares or parses the text has to expect the mark at the front.
  WriteFile(_folder / "bom", "\xEF\xBB\xBF\xC3\xA9");
  StrW szWide;
  EXPECT_EQ(szWide.FromFile(_folder / "bom", eCodePage::UTF8), StrW(L"\uFEFF\u00E9"));
}

TEST_F(FilesTest, WideFromFileOfMalformedTextThrowsAndKeepsTheText) {
  // C0 80 is an overlong form of U+0000, which UTF-8 forbids.
  WriteFile(_folder / "bad", "\xC0\x80");
  StrW szWide = L"old";
  EXPECT_THROW(szWide.FromFile(_folder / "bad", eCodePage::UTF8), std::range_error);
  // The conversion must succeed before the string is touched, so a caller that catches the
  // exception still has its old text.
  EXPECT_EQ(szWide, L"old");
}

TEST_F(FilesTest, ToFileWritesTheTextWithoutTerminator) {
  EXPECT_TRUE(StrA("narrow").ToFile(_folder / "a.txt"));
  EXPECT_EQ(ReadFile(_folder / "a.txt"), "narrow");
  EXPECT_TRUE(StrW(L"\u00E9").ToFile(_folder / "w.txt", eCodePage::UTF8));
  EXPECT_EQ(ReadFile(_folder / "w.txt"), "\xC3\xA9");
}

TEST_F(FilesTest, ToFileOfAnEmptyStringWritesNothing) {
  // False covers "nothing to write" as well as a failed write. The empty case cannot simply be
  // passed on to Write(), which stops the program on a size of 0, as the death test below shows.
  EXPECT_FALSE(StrA().ToFile(_folder / "a.txt"));
  EXPECT_FALSE(StrW().ToFile(_folder / "w.txt", eCodePage::UTF8));
  EXPECT_FALSE(std::filesystem::exists(_folder / "a.txt"));
  EXPECT_FALSE(StrA("x").ToFile(_folder / "missing/a.txt"));
}

using FilesDeathTest = ::testing::Test;

// EXPECT_DEATH runs each statement in a child process, so the test goes on after every stop. The
// second argument is matched against what the child wrote to stderr, so renaming one of these
// parameters means changing the text here too.
TEST(FilesDeathTest, CallerErrorsStopNamingTheArgument) {
  EXPECT_DEATH((void)Read(""), "a_rszPath");
  EXPECT_DEATH((void)Write("x", nullptr, 1), "a_rszPath && a_pData && a_cbSize");
  EXPECT_DEATH((void)Write("x", "x", 0), "a_rszPath && a_pData && a_cbSize");
  EXPECT_DEATH((void)Delete(""), "a_rszPath");
  EXPECT_DEATH((void)IsExists(""), "a_rszPath");
  EXPECT_DEATH((void)_IsProtocol("x", ""), "a_rszPath && a_rszProtocol");
  StrA szText;
  EXPECT_DEATH((void)szText.FromFile(""), "a_rszFilePath");
  EXPECT_DEATH((void)szText.ToFile(""), "a_rszFilePath");
}

}  // namespace
}  // namespace Mavix::Utils::Files
