// SPDX-License-Identifier: GPL-3.0-or-later
// Every source, script and build file of ours states its licence in its
// first lines, so that a file copied out of the tree still says it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char k_szLine[] = "SPDX-License-Identifier: GPL-3.0-or-later";

bool _IsOurs(const fs::path& a_rPath) {
  static const std::vector<std::string> vszExtensions = {".cpp", ".h", ".in", ".cmake", ".sh", ".py", ".lua", ".map", ".supp", ".bash-completion"};
  const std::string szName = a_rPath.filename().string();
  if (szName == "CMakeLists.txt") return true;
  for (const std::string& rszExtension : vszExtensions)
    if (a_rPath.extension() == rszExtension) return true;
  return false;
}

bool _StatesTheLicence(const fs::path& a_rPath) {
  std::ifstream in(a_rPath);
  std::string szLine;
  for (int n = 0; n < 2 && std::getline(in, szLine); ++n)  // the second line after a #! line
    if (szLine.find(k_szLine) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(Licence, EveryFileOfOursStartsWithTheSpdxLine) {
  const fs::path source = MAVIX_SOURCE_DIR;
  // Folders of our own only: build trees and package staging live beside them.
  std::vector<fs::path> vFiles = {source / "CMakeLists.txt", source / ".ci" / "run", source / "debian" / "rules"};
  for (const char* szFolder : {"src", "tests", "tools", "bench", "fuzz", "scripts", "cmake", "packaging"}) {
    if (!fs::is_directory(source / szFolder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / szFolder))
      if (entry.is_regular_file() && _IsOurs(entry.path())) vFiles.push_back(entry.path());
  }
  size_t nChecked = 0;
  for (const fs::path& file : vFiles) {
    if (!fs::exists(file)) continue;
    ++nChecked;
    EXPECT_TRUE(_StatesTheLicence(file)) << file.lexically_relative(source).string();
  }
  EXPECT_GT(nChecked, 1u);
}
