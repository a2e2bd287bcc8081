// SPDX-License-Identifier: GPL-3.0-or-later
// lv2apply (lilv-utils), a minimal host: it offers the plug-in no feature at
// all, not even the URID map, and runs it one frame at a time over a sound
// file. The plug-in must load there and render exactly what the VST module
// renders when a host drives it with the same blocks and settings.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LV2TestHost.h"
#include "PluginHost.h"

namespace {

namespace fs = std::filesystem;
using namespace MavixTest;

// Both renderings use this rate: it goes into the WAV header for lv2apply and into Prepare for the
// VST module.
constexpr int k_nRate = 48000;
// lv2apply runs a block per frame.
constexpr int k_nLv2applyBlock = 1;

// One setting, as lv2apply's -c and as the VST module's normalised value.
struct SSetting {
  const char* szSymbol;
  const char* szPort;
  int nHostIndex;
  float fNormalised;
};
// Each row must say the same thing twice, or the renderings differ for no fault of the plug-in.
// With scale at 1 a band spans 24 dB around 0.5: 6 dB is 0.5 + 6/24 = 0.75, and -9 dB is 0.5 -
// 9/24 = 0.125. Oversampling has the steps 0 to 3, so step 1 is 1/3.
const SSetting k_aSettings[] = {
    {"scale", "1", 33, 1.0f},
    {"band_63hz", "6", 6, 0.75f},
    {"band_1000hz", "-9", 18, 0.125f},
    {"oversampling", "1", 36, 1.0f / 3.0f},
    {"low_cut", "1", 34, 1.0f},
};

// Returns the first executable match in PATH, or an empty string when there is none, which the
// test turns into a skip.
std::string _ProgramPath(const char* a_szName) {
  const char* szPath = std::getenv("PATH");
  std::string szFolders = szPath ? szPath : "/usr/bin:/bin";
  // For "/a:/b" the entries start at 0 and 3; after the last one nStart is 6, past the size of 5,
  // and the loop ends.
  for (size_t nStart = 0; nStart <= szFolders.size();) {
    const size_t nEnd = std::min(szFolders.find(':', nStart), szFolders.size());
    const fs::path candidate = fs::path(szFolders.substr(nStart, nEnd - nStart)) / a_szName;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    nStart = nEnd + 1;
  }
  return {};
}

// Owns a temporary folder for the length of the test. The path stays empty when the folder could
// not be made, so the caller has to check it.
class CScratch {
 public:
  CScratch() {
    std::string szTemplate = (fs::temp_directory_path() / "mavix-lv2apply-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the mutable string.
    if (mkdtemp(szTemplate.data())) _path = szTemplate;
  }
  ~CScratch() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    if (!_path.empty()) fs::remove_all(_path, error);
  }
  const fs::path& Path() const { return _path; }

 private:
  fs::path _path;
};

bool _StereoWrite(const fs::path& a_rPath, const std::vector<float>& a_rLeft, const std::vector<float>& a_rRight) {
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = k_nRate;
  // Float samples keep their exact bits in the file; an integer format would round them and spoil
  // the comparison.
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* pFile = sf_open(a_rPath.c_str(), SFM_WRITE, &info);
  if (!pFile) return false;
  std::vector<float> vInterleaved;
  for (size_t i = 0; i < a_rLeft.size(); ++i) vInterleaved.insert(vInterleaved.end(), {a_rLeft[i], a_rRight[i]});
  const auto nFrames = static_cast<sf_count_t>(a_rLeft.size());
  const bool bWritten = sf_writef_float(pFile, vInterleaved.data(), nFrames) == nFrames;
  // sf_close stands first so that the file is closed even after a short write.
  return sf_close(pFile) == 0 && bWritten;
}

// The interleaved samples of a stereo file; empty when it is none.
std::vector<float> _StereoRead(const fs::path& a_rPath) {
  SF_INFO info{};
  SNDFILE* pFile = sf_open(a_rPath.c_str(), SFM_READ, &info);
  if (!pFile) return {};
  std::vector<float> vSamples(static_cast<size_t>(info.frames) * 2);
  // The channel count is tested before reading: vSamples has room for two channels, and a file
  // with more would be read past its end. A short read also gives an empty result.
  if (info.channels != 2 || sf_readf_float(pFile, vSamples.data(), info.frames) != info.frames) vSamples.clear();
  sf_close(pFile);
  return vSamples;
}

// lv2apply's exit status with LV2_PATH holding only the built bundle's
// folder; -1 when it did not exit (a crash).
int _Lv2apply(const std::string& a_rszProgram, const std::vector<std::string>& a_rvszArgs, const fs::path& a_rLog) {
  std::vector<std::string> vszArgs = {a_rszProgram};
  vszArgs.insert(vszArgs.end(), a_rvszArgs.begin(), a_rvszArgs.end());
  std::vector<char*> vpArgs;
  // Pointers are taken only once vszArgs is complete, since a growing vector may move its strings.
  for (std::string& rsz : vszArgs) vpArgs.push_back(rsz.data());
  vpArgs.push_back(nullptr);
  // LV2_PATH lists folders that contain bundles, so it needs the bundle's parent.
  const std::string szLv2Path = fs::path(MAVIX_LV2_BUNDLE).parent_path().string();
  const pid_t nChild = fork();
  if (nChild == 0) {
    FILE* pLog = std::fopen(a_rLog.c_str(), "w");
    // The child leaves through _exit, which runs none of the test process's exit handlers and
    // flushes none of its copied buffers. Status 127 means that the log or the program could not
    // be opened.
    if (!pLog || dup2(fileno(pLog), 1) < 0 || dup2(fileno(pLog), 2) < 0) _exit(127);
    setenv("LV2_PATH", szLv2Path.c_str(), 1);
    execv(vpArgs[0], vpArgs.data());
    _exit(127);
  }
  int nStatus = 0;
  if (nChild < 0 || waitpid(nChild, &nStatus, 0) != nChild || !WIFEXITED(nStatus)) return -1;
  return WEXITSTATUS(nStatus);
}

std::string _FileText(const fs::path& a_rPath) {
  std::string sz;
  if (FILE* p = std::fopen(a_rPath.c_str(), "r")) {
    char ach[4096];
    for (size_t n; (n = std::fread(ach, 1, sizeof ach, p)) > 0;) sz.append(ach, n);
    std::fclose(p);
  }
  return sz;
}

TEST(LV2Apply, RendersBitForBitAsTheVSTModuleWithoutAnyHostFeature) {
  const std::string szLv2apply = _ProgramPath("lv2apply");
  if (szLv2apply.empty()) GTEST_SKIP() << "lv2apply is missing (Debian package lilv-utils)";
  const CScratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  std::vector<float> vLeft, vRight;
  TestSignal(vLeft, vRight, k_nRate / 2, k_nRate);
  const fs::path in = scratch.Path() / "in.wav", out = scratch.Path() / "out.wav", log = scratch.Path() / "log";
  ASSERT_TRUE(_StereoWrite(in, vLeft, vRight));

  std::vector<std::string> vszArgs = {"-i", in.string(), "-o", out.string()};
  // Each setting becomes three arguments, such as -c band_63hz 6.
  for (const SSetting& s : k_aSettings) vszArgs.insert(vszArgs.end(), {"-c", s.szSymbol, s.szPort});
  vszArgs.push_back(Mavix::LV2::PLUGIN_URI);
  ASSERT_EQ(_Lv2apply(szLv2apply, vszArgs, log), 0) << _FileText(log);
  const std::vector<float> vRendered = _StereoRead(out);
  // The comparison below indexes vRendered up to 2 * i + 1, so the size has to be right before it.
  ASSERT_EQ(vRendered.size(), 2 * vLeft.size()) << _FileText(log);

  CPluginHost host;
  AEffect* pEffect = host.Create();
  ASSERT_NE(pEffect, nullptr);
  host.Prepare(pEffect, static_cast<float>(k_nRate), k_nLv2applyBlock);
  for (const SSetting& s : k_aSettings) pEffect->setParameter(pEffect, s.nHostIndex, s.fNormalised);
  // Process works in place: from here on vLeft and vRight hold the VST rendering, which is why the
  // input file is written earlier.
  for (size_t i = 0; i < vLeft.size(); i += k_nLv2applyBlock)
    host.Process(pEffect, &vLeft[i], &vRight[i], k_nLv2applyBlock);
  host.Close(pEffect);

  // Counts frames in which either channel differs. memcmp compares bits, so 0.0 and -0.0 count as
  // different although == calls them equal.
  size_t nDiffering = 0;
  for (size_t i = 0; i < vLeft.size(); ++i)
    nDiffering += std::memcmp(&vRendered[2 * i], &vLeft[i], sizeof(float)) != 0 ||
                  std::memcmp(&vRendered[2 * i + 1], &vRight[i], sizeof(float)) != 0;
  EXPECT_EQ(nDiffering, 0u) << "of " << vLeft.size() << " frames";
}

}  // namespace
