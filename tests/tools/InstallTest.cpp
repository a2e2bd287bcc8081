// cmake --install puts graviq under the install prefix and the plug-in where
// hosts look; an installed graviq finds the plug-in where hosts do, VST_PATH
// and LXVST_PATH included, and --version names both, the plug-in as it
// answers a host.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "GraviqProcess.h"

namespace GraviqTest {
namespace {

namespace fs = std::filesystem;

TEST(Install, PutsGraviqUnderThePrefixAndThePluginWhereHostsLook) {
  CScratchFolder cFolder;
  // DESTDIR keeps every path, the plug-in's folder in the home included, inside the scratch folder.
  SLaunch sLaunch;
  sLaunch.szProgram = GRAVIQ_TEST_CMAKE;
  sLaunch.szFolder = cFolder.Path();
  sLaunch.vszArgs = {"--install", GRAVIQ_TEST_BUILD_DIR, "--prefix", "/opt/graviq-test"};
  sLaunch.vszEnvironment = {"DESTDIR=" + cFolder.Path()};
  const SRun sRun = GraviqLaunch(sLaunch);
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szOut << sRun.szErr;
  const std::string szGraviq = cFolder / "opt/graviq-test/bin/graviq";
  struct stat sInfo {};
  ASSERT_EQ(stat(szGraviq.c_str(), &sInfo), 0) << sRun.szOut;
  EXPECT_TRUE(sInfo.st_mode & S_IXUSR);
  fs::path cPluginFolder = GRAVIQ_TEST_VST_INSTALL_DIR;
  if (cPluginFolder.is_relative()) cPluginFolder = fs::path("/opt/graviq-test") / cPluginFolder;
  EXPECT_TRUE(fs::exists(cFolder.Path() + cPluginFolder.string() + "/MavixGraviq.so")) << sRun.szOut;
}

struct SLookupCase {
  char const* szWhat;
  std::vector<std::string> vszEnvironment;  // "@" stands for the scratch folder
  std::vector<std::string> vszCopies;       // folders holding a copy of the plug-in
  char const* szFound;                      // the folder graviq takes it from, or nullptr when none
};

std::ostream& operator<<(std::ostream& a_rStream, SLookupCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

std::string _Placed(std::string a_szText, std::string const& a_rszFolder) {
  for (size_t nAt = a_szText.find('@'); nAt != std::string::npos; nAt = a_szText.find('@'))
    a_szText.replace(nAt, 1, a_rszFolder);
  return a_szText;
}

class InstalledLookup : public ::testing::TestWithParam<SLookupCase> {};

TEST_P(InstalledLookup, FindsThePluginWhereHostsLook) {
  SLookupCase const& rCase = GetParam();
  CScratchFolder cFolder;
  fs::create_directories(cFolder / "bin");
  fs::create_directories(cFolder / "home");
  fs::copy_file(GRAVIQ_EXE, cFolder / "bin/graviq");
  for (std::string const& rszCopy : rCase.vszCopies) {
    fs::create_directories(cFolder / rszCopy);
    fs::copy_file(GRAVIQ_TEST_PLUGIN, cFolder / (rszCopy + "/MavixGraviq.so"));
  }
  SLaunch sLaunch;
  sLaunch.szProgram = cFolder / "bin/graviq";
  sLaunch.szFolder = cFolder.Path();
  sLaunch.vszArgs = {"--version"};
  sLaunch.vszEnvironment = {"HOME=" + cFolder / "home", "VST_PATH=", "LXVST_PATH="};
  for (std::string const& rszVariable : rCase.vszEnvironment)
    sLaunch.vszEnvironment.push_back(_Placed(rszVariable, cFolder.Path()));
  const SRun sRun = GraviqLaunch(sLaunch);

  if (!rCase.szFound) {
    EXPECT_EQ(sRun.nStatus, 1);
    EXPECT_NE(sRun.szErr.find("cannot find MavixGraviq.so"), std::string::npos) << sRun.szErr;
    EXPECT_NE(sRun.szErr.find(cFolder / "vst/MavixGraviq.so"), std::string::npos) << sRun.szErr;
    return;
  }
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  EXPECT_NE(sRun.szOut.find("plug-in " + cFolder / (std::string(rCase.szFound) + "/MavixGraviq.so\n")), std::string::npos)
      << sRun.szOut;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InstalledLookup,
    ::testing::Values(SLookupCase{"VST_PATH second folder", {"VST_PATH=@/none:@/vst"}, {"vst"}, "vst"},
                      SLookupCase{"LXVST_PATH", {"LXVST_PATH=@/lxvst"}, {"lxvst"}, "lxvst"},
                      SLookupCase{"VST_PATH before LXVST_PATH", {"VST_PATH=@/vst", "LXVST_PATH=@/lxvst"},
                                  {"vst", "lxvst"}, "vst"},
                      SLookupCase{"VST_PATH before the home folder", {"VST_PATH=@/vst"}, {"vst", "home/.vst"}, "vst"},
                      SLookupCase{"home folder", {}, {"home/.vst"}, "home/.vst"},
                      SLookupCase{"nowhere", {"VST_PATH=@/vst"}, {}, nullptr}),
    SCaseName());

// The plug-in's name, vendor, ID and version as it gives them to a host: the
// product's constants.
TEST(Version, NamesGraviqAndThePlugin) {
  CScratchFolder cFolder;
  const SRun sRun = GraviqRun({"--version"}, cFolder.Path());
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  for (std::string const& rszLine :
       {std::string("graviq ") + GRAVIQ_TEST_VERSION + "\n", std::string("plug-in ") + GRAVIQ_TEST_PLUGIN + "\n",
        std::string("  name       Mavix Graviq\n"), std::string("  vendor     Orvane\n"),
        std::string("  unique ID  'Mg7x' (0x4D673778)\n"), std::string("  version    1000\n")})
    EXPECT_NE(sRun.szOut.find(rszLine), std::string::npos) << rszLine << "not in:\n" << sRun.szOut;
}

}  // namespace
}  // namespace GraviqTest
