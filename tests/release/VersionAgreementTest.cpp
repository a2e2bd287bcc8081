// SPDX-License-Identifier: GPL-3.0-or-later
// The project() line of CMakeLists.txt is the one version; every place that
// shows it, built or written by hand, must agree with it.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "PluginHost.h"

namespace {

struct SVersion {
  int nMajor = -1, nMinor = -1, nPatch = -1;
};

SVersion _Parsed(const std::string& a_rszText) {
  SVersion version;
  std::sscanf(a_rszText.c_str(), "%d.%d.%d", &version.nMajor, &version.nMinor, &version.nPatch);
  return version;
}

std::string _FileText(const std::string& a_rszPath) {
  std::ifstream in(a_rszPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first match of a_rszPattern's group in the file, or "" (with a failure) when there is none.
std::string _Found(const std::string& a_rszPath, const std::string& a_rszPattern) {
  const std::string szText = _FileText(a_rszPath);
  std::smatch match;
  if (!std::regex_search(szText, match, std::regex(a_rszPattern))) {
    ADD_FAILURE() << a_rszPath << " has nothing like " << a_rszPattern;
    return "";
  }
  return match[1].str();
}

std::string _CommandOutput(const std::string& a_rszCommand) {
  std::string szOutput;
  if (FILE* pipe = popen(a_rszCommand.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) szOutput += buffer;
    pclose(pipe);
  }
  return szOutput;
}

const std::string k_szVersion = RELEASE_TEST_VERSION;
const std::string k_szSource = MAVIX_SOURCE_DIR;

}  // namespace

TEST(VersionAgreement, TheProjectVersionHasThreeParts) {
  const SVersion version = _Parsed(k_szVersion);
  EXPECT_GE(version.nMajor, 1);
  EXPECT_GE(version.nMinor, 0);
  EXPECT_GE(version.nPatch, 0);
}

TEST(VersionAgreement, TheEffectRecordCarriesItInVstsDecimalForm) {
  const SVersion version = _Parsed(k_szVersion);
  MavixTest::CPluginHost host;
  AEffect* pEffect = host.Create();
  ASSERT_NE(pEffect, nullptr);
  EXPECT_EQ(pEffect->version, version.nMajor * 1000 + version.nMinor * 100 + version.nPatch * 10);
}

TEST(VersionAgreement, TheStateTextNamesItWithAFourthPart) {
  MavixTest::CPluginHost host;
  AEffect* pEffect = host.Create();
  ASSERT_NE(pEffect, nullptr);
  void* pChunk = nullptr;
  const VstIntPtr nSize = host.Dispatch(pEffect, effGetChunk, 0, 0, &pChunk);
  ASSERT_GT(nSize, 0);
  const std::string szState(static_cast<const char*>(pChunk), static_cast<size_t>(nSize));
  EXPECT_NE(szState.find(k_szVersion + ".0"), std::string::npos) << szState.substr(0, 200);
}

#ifdef RELEASE_TEST_LV2_TURTLE
TEST(VersionAgreement, TheLv2DescriptionCarriesItsMinorAndMicroParts) {
  const SVersion version = _Parsed(k_szVersion);
  EXPECT_EQ(_Found(RELEASE_TEST_LV2_TURTLE, R"(lv2:minorVersion (\d+) ;)"), std::to_string(version.nMinor));
  EXPECT_EQ(_Found(RELEASE_TEST_LV2_TURTLE, R"(lv2:microVersion (\d+) ;)"), std::to_string(version.nPatch));
}
#endif

#ifdef RELEASE_TEST_GRAVIQ
TEST(VersionAgreement, GraviqShowsItFirst) {
  const std::string szOutput = _CommandOutput(std::string("'") + RELEASE_TEST_GRAVIQ + "' --version 2>/dev/null");
  EXPECT_EQ(szOutput.substr(0, szOutput.find('\n')), "graviq " + k_szVersion);
}

TEST(VersionAgreement, TheManualPageNamesIt) {
  EXPECT_EQ(_Found(RELEASE_TEST_MANUAL, R"re(\n\.TH \S+ 1 "[^"]*" "graviq ([^"]+)")re"), k_szVersion);
}
#endif

// The files written by hand that name the version: the news and the Debian
// changelog (whose top entry is the packages' version, with a revision).
TEST(VersionAgreement, TheNewsAndTheDebianChangelogLeadWithIt) {
  EXPECT_EQ(_Found(k_szSource + "/NEWS.md", R"(\n## (\S+))"), k_szVersion);
  EXPECT_EQ(_Found(k_szSource + "/debian/changelog", R"(^mavix-graviq \(([^-)]+)-\d+\))"), k_szVersion);
}
