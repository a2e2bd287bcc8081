// SPDX-License-Identifier: GPL-3.0-or-later
// A WAV that will pass 4 GiB, where its 32-bit sizes wrap, is written as
// RF64; a format whose sizes end there is refused before anything is
// written. The decision is tested at a small threshold (graviq's hidden
// GRAVIQ_TEST_SIZE_LIMIT) and once for real past 4 GiB.

#include <sndfile.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "GraviqProcess.h"

namespace GraviqTest {
namespace {

SF_INFO _Info(std::string const& a_rszPath) {
  SF_INFO info{};
  if (SNDFILE* pFile = sf_open(a_rszPath.c_str(), SFM_READ, &info)) sf_close(pFile);
  return info;
}

struct SSizeCase {
  char const* szWhat;
  char const* szOutput;
  double fSeconds;      // of 16-bit stereo at 48 kHz: 192,000 bytes a second
  bool bUnknownLength;  // fed as an AU stream whose header gives no length
  int nContainer;       // expected; 0 when refused
  char const* szRefusal;
};

std::ostream& operator<<(std::ostream& a_rStream, SSizeCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

constexpr char kLimit[] = "GRAVIQ_TEST_SIZE_LIMIT=100000";

class RenderLength : public ::testing::TestWithParam<SSizeCase> {};

TEST_P(RenderLength, PassingTheLimitMakesRf64OrIsRefused) {
  SSizeCase const& rCase = GetParam();
  CScratchFolder folder, source;
  const SAudio input = Sine(440.0, 0.25, 48000, rCase.fSeconds, 2);
  SLaunch launch;
  launch.szFolder = folder.Path();
  launch.vszEnvironment = {kLimit};
  int aPipe[2] = {-1, -1};
  if (rCase.bUnknownLength) {
    AudioWrite(source / "in.au", input, SF_FORMAT_AU | SF_FORMAT_PCM_16);
    std::string szBytes = FileText(source / "in.au");
    szBytes.replace(8, 4, "\xff\xff\xff\xff");
    FileWrite(source / "in.au", szBytes);
    ASSERT_EQ(pipe(aPipe), 0);
    launch.nInput = aPipe[0];
    launch.vszArgs = {"render", "-", rCase.szOutput, "--encoding", "pcm16"};
  } else {
    AudioWrite(folder / "in.wav", input, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    launch.vszArgs = {"render", "in.wav", rCase.szOutput};
  }
  const std::set<std::string> vszBefore = folder.Listing();
  CLaunched graviq(launch);
  if (aPipe[0] >= 0) {
    close(aPipe[0]);
    const std::string szBytes = FileText(source / "in.au");
    EXPECT_EQ(write(aPipe[1], szBytes.data(), szBytes.size()), static_cast<ssize_t>(szBytes.size()));
    close(aPipe[1]);
  }
  const SRun run = graviq.Wait();

  if (rCase.szRefusal) {
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.szErr.find(rCase.szRefusal), std::string::npos) << run.szErr;
    EXPECT_EQ(folder.Listing(), vszBefore);
    return;
  }
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const SF_INFO info = _Info(folder / rCase.szOutput);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, rCase.nContainer);
  EXPECT_EQ(info.frames, static_cast<sf_count_t>(input.Frames()));
  // A name ending in .wav does not hide that the file became RF64.
  EXPECT_EQ(run.szOut.find("wrote " + std::string(rCase.szOutput) + " as RF64") != std::string::npos,
            rCase.nContainer == SF_FORMAT_RF64)
      << run.szOut;
}

INSTANTIATE_TEST_SUITE_P(
    Threshold, RenderLength,
    ::testing::Values(SSizeCase{"WAV below the limit", "out.wav", 0.25, false, SF_FORMAT_WAV, nullptr},
                      SSizeCase{"WAV past the limit", "out.wav", 1.0, false, SF_FORMAT_RF64, nullptr},
                      SSizeCase{"W64 past the limit", "out.w64", 1.0, false, SF_FORMAT_W64, nullptr},
                      SSizeCase{"CAF past the limit", "out.caf", 1.0, false, SF_FORMAT_CAF, nullptr},
                      SSizeCase{"AIFF past the limit", "out.aiff", 1.0, false, 0, "do not fit into AIFF"},
                      SSizeCase{"AU past the limit", "out.au", 1.0, false, 0, "do not fit into AU"},
                      // Written as RF64 and turned back into a WAV by libsndfile at the end.
                      SSizeCase{"WAV of unknown length", "out.wav", 1.0, true, SF_FORMAT_WAVEX, nullptr},
                      // Found out at the end, before the output appears.
                      SSizeCase{"AIFF of unknown length", "out.aiff", 1.0, true, 0, "do not fit into AIFF"}),
    SCaseName());

// 700 s of stereo at 384 kHz in 64-bit floats is 4.3 GB: past 4 GiB. The input
// is 8-bit to keep it small; every band at 0 dB keeps the render quick.
TEST(RenderLength, Rf64PastFourGibForReal) {
  CScratchFolder folder;
  constexpr int kRate = 384000;
  constexpr sf_count_t kFrames = 700LL * kRate;
  constexpr double kNeededBytes = 6e9;
  struct statvfs space {};
  if (statvfs(folder.Path().c_str(), &space) != 0 ||
      static_cast<double>(space.f_bavail) * static_cast<double>(space.f_frsize) < kNeededBytes)
    GTEST_SKIP() << "needs 6 GB free in " << folder.Path() << " for a real output past 4 GiB";

  SF_INFO info{};
  info.channels = 2;
  info.samplerate = kRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SNDFILE* pIn = sf_open((folder / "in.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(pIn, nullptr);
  // A 1 kHz tone in every block; the last block is compared below.
  std::vector<float> vfBlock(2 * static_cast<size_t>(kRate / 1000) * 100);
  for (size_t i = 0; i < vfBlock.size(); ++i)
    vfBlock[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * static_cast<double>(i / 2) / (kRate / 1000.0)));
  const sf_count_t nBlockFrames = static_cast<sf_count_t>(vfBlock.size() / 2);
  for (sf_count_t nDone = 0; nDone < kFrames; nDone += nBlockFrames)
    ASSERT_EQ(sf_writef_float(pIn, vfBlock.data(), nBlockFrames), nBlockFrames);
  sf_close(pIn);

  const SRun run = GraviqRun({"render", "in.wav", "out.wav", "--encoding", "double", "-q"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  info = {};
  SNDFILE* pOut = sf_open((folder / "out.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(pOut, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_DOUBLE);
  EXPECT_EQ(info.frames, kFrames);
  // The samples past 4 GiB are where they belong.
  std::vector<float> vfIn(vfBlock.size()), vfOut(vfBlock.size());
  SF_INFO inInfo{};
  pIn = sf_open((folder / "in.wav").c_str(), SFM_READ, &inInfo);
  ASSERT_NE(pIn, nullptr);
  sf_seek(pIn, kFrames - nBlockFrames, SEEK_SET);
  sf_seek(pOut, kFrames - nBlockFrames, SEEK_SET);
  ASSERT_EQ(sf_readf_float(pIn, vfIn.data(), nBlockFrames), nBlockFrames);
  ASSERT_EQ(sf_readf_float(pOut, vfOut.data(), nBlockFrames), nBlockFrames);
  EXPECT_EQ(vfOut, vfIn);
  sf_close(pIn);
  sf_close(pOut);
}

}  // namespace
}  // namespace GraviqTest
