// SPDX-License-Identifier: GPL-3.0-or-later
// cmake --install puts graviq, its manual page and its bash completion under
// the install prefix and the plug-in where hosts look; an installed graviq
// finds the plug-in where hosts do, VST_PATH and LXVST_PATH included, a
// graviq in a build tree, copied or moved, the plug-in built beside it; and
// --version names both, graviq first even when no plug-in is found, the
// plug-in as it answers a host.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "GraviqProcess.h"

namespace GraviqTest {
namespace {

namespace fs = std::filesystem;

TEST(Install, PutsGraviqUnderThePrefixAndThePluginWhereHostsLook) {
  CScratchFolder folder;
  // DESTDIR keeps every path, the plug-in's folder in the home included, inside the scratch folder.
  SLaunch launch;
  launch.szProgram = GRAVIQ_TEST_CMAKE;
  launch.szFolder = folder.Path();
  launch.vszArgs = {"--install", GRAVIQ_TEST_BUILD_DIR, "--prefix", "/opt/graviq-test"};
  launch.vszEnvironment = {"DESTDIR=" + folder.Path()};
  const SRun run = GraviqLaunch(launch);
  ASSERT_EQ(run.nStatus, 0) << run.szOut << run.szErr;
  const std::string szGraviq = folder / "opt/graviq-test/bin/graviq";
  struct stat info {};
  ASSERT_EQ(stat(szGraviq.c_str(), &info), 0) << run.szOut;
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  fs::path pluginFolder = GRAVIQ_TEST_VST_INSTALL_DIR;
  if (pluginFolder.is_relative()) pluginFolder = fs::path("/opt/graviq-test") / pluginFolder;
  EXPECT_TRUE(fs::exists(folder.Path() + pluginFolder.string() + "/MavixGraviq.so")) << run.szOut;
  // The manual page as built, uncompressed (packaging compresses it as its
  // rules want), and the bash completion where bash-completion looks.
  auto fnUnderPrefix = [&](fs::path const& a_rPath) {
    return folder.Path() + (a_rPath.is_relative() ? fs::path("/opt/graviq-test") / a_rPath : a_rPath).string();
  };
  const std::string szPage = fnUnderPrefix(fs::path(GRAVIQ_TEST_MAN_DIR) / "man1/graviq.1");
  EXPECT_EQ(FileText(szPage), FileText(std::string(GRAVIQ_TEST_BUILD_DIR) + "/tools/graviq/graviq.1")) << szPage;
  EXPECT_TRUE(fs::is_regular_file(fnUnderPrefix(fs::path(GRAVIQ_TEST_DATA_DIR) / "bash-completion/completions/graviq")))
      << run.szOut;
}

struct SLookupCase {
  char const* szWhat;
  std::vector<std::string> vszEnvironment;  // "@" stands for the scratch folder
  std::vector<std::string> vszCopies;       // folders holding a copy of the plug-in
  std::string szFound;                      // the folder graviq takes it from, or empty when none
  bool bBuildTree = false;                  // graviq copied into "tree" where it lies in its build tree, not into bin
};

// Where a file of the build tree lies in a copy of that tree in "tree".
std::string _InCopiedTree(std::string const& a_rszBuilt) {
  return (fs::path("tree") / fs::path(a_rszBuilt).lexically_relative(GRAVIQ_TEST_BUILD_DIR)).string();
}

const std::string g_szTreePlugins = fs::path(_InCopiedTree(GRAVIQ_TEST_PLUGIN)).parent_path().string();

std::ostream& operator<<(std::ostream& a_rStream, SLookupCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

std::string _Placed(std::string a_szText, std::string const& a_rszFolder) {
  for (size_t nAt = a_szText.find('@'); nAt != std::string::npos; nAt = a_szText.find('@'))
    a_szText.replace(nAt, 1, a_rszFolder);
  return a_szText;
}

class InstalledLookup : public ::testing::TestWithParam<SLookupCase> {};

TEST_P(InstalledLookup, FindsThePluginWhereHostsLook) {
  SLookupCase const& rCase = GetParam();
  CScratchFolder folder;
  const std::string szGraviq = rCase.bBuildTree ? _InCopiedTree(GRAVIQ_EXE) : "bin/graviq";
  fs::create_directories(fs::path(folder / szGraviq).parent_path());
  fs::create_directories(folder / "home");
  fs::copy_file(GRAVIQ_EXE, folder / szGraviq);
  if (rCase.bBuildTree) fs::copy_file(std::string(GRAVIQ_TEST_BUILD_DIR) + "/CMakeCache.txt", folder / "tree/CMakeCache.txt");
  for (std::string const& rszCopy : rCase.vszCopies) {
    fs::create_directories(folder / rszCopy);
    fs::copy_file(GRAVIQ_TEST_PLUGIN, folder / (rszCopy + "/MavixGraviq.so"));
  }
  SLaunch launch;
  launch.szProgram = folder / szGraviq;
  launch.szFolder = folder.Path();
  launch.vszArgs = {"--version"};
  launch.vszEnvironment = {"HOME=" + folder / "home", "VST_PATH=", "LXVST_PATH="};
  for (std::string const& rszVariable : rCase.vszEnvironment)
    launch.vszEnvironment.push_back(_Placed(rszVariable, folder.Path()));
  const SRun run = GraviqLaunch(launch);

  EXPECT_EQ(run.szOut.rfind(std::string("graviq ") + GRAVIQ_TEST_VERSION + "\n", 0), 0u) << run.szOut;
  if (rCase.szFound.empty()) {
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.szErr.find("cannot find MavixGraviq.so"), std::string::npos) << run.szErr;
    EXPECT_NE(run.szErr.find(folder / "vst/MavixGraviq.so"), std::string::npos) << run.szErr;
    return;
  }
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_NE(run.szOut.find("plug-in " + folder / (rCase.szFound + "/MavixGraviq.so\n")), std::string::npos)
      << run.szOut;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InstalledLookup,
    ::testing::Values(SLookupCase{"VST_PATH second folder", {"VST_PATH=@/none:@/vst"}, {"vst"}, "vst"},
                      SLookupCase{"LXVST_PATH", {"LXVST_PATH=@/lxvst"}, {"lxvst"}, "lxvst"},
                      SLookupCase{"VST_PATH before LXVST_PATH", {"VST_PATH=@/vst", "LXVST_PATH=@/lxvst"},
                                  {"vst", "lxvst"}, "vst"},
                      SLookupCase{"VST_PATH before the home folder", {"VST_PATH=@/vst"}, {"vst", "home/.vst"}, "vst"},
                      SLookupCase{"home folder", {}, {"home/.vst"}, "home/.vst"},
                      SLookupCase{"nowhere", {"VST_PATH=@/vst"}, {}, ""},
                      SLookupCase{"copied build tree", {}, {g_szTreePlugins}, g_szTreePlugins, true},
                      SLookupCase{"copied build tree before VST_PATH", {"VST_PATH=@/vst"}, {g_szTreePlugins, "vst"},
                                  g_szTreePlugins, true},
                      SLookupCase{"copied build tree, plug-in missing", {"VST_PATH=@/vst"}, {"vst"}, "vst", true}),
    SCaseName());

// The plug-in's name, vendor, ID and version as it gives them to a host: the
// product's constants.
TEST(Version, NamesGraviqAndThePlugin) {
  CScratchFolder folder;
  const SRun run = GraviqRun({"--version"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  for (std::string const& rszLine :
       {std::string("graviq ") + GRAVIQ_TEST_VERSION + "\n", std::string("plug-in ") + GRAVIQ_TEST_PLUGIN + "\n",
        std::string("  name       Mavix Graviq\n"), std::string("  vendor     Orvane\n"),
        std::string("  unique ID  'Mg7x' (0x4D673778)\n"), std::string("  version    1000\n")})
    EXPECT_NE(run.szOut.find(rszLine), std::string::npos) << rszLine << "not in:\n" << run.szOut;
}

}  // namespace
}  // namespace GraviqTest
