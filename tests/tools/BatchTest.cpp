// graviq render -o OUTDIR IN...: every good file is rendered exactly as a
// single render would do it, whatever the number of workers; a bad file
// fails alone, leaves nothing behind, and makes the exit status non-zero.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

const std::vector<std::string> g_vszSettings = {"-s", "1000 Hz=+6", "-s", "100 Hz=-4", "-s", "Oversamp=OS x2"};

std::vector<std::string> _With(std::vector<std::string> a_vszArgs, std::vector<std::string> const& a_rvszMore) {
  a_vszArgs.insert(a_vszArgs.end(), a_rvszMore.begin(), a_rvszMore.end());
  return a_vszArgs;
}

struct SBatchCase {
  char const* szWhat;
  std::vector<std::string> vszOptions;
};

std::ostream& operator<<(std::ostream& a_rStream, SBatchCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class Batch : public ::testing::TestWithParam<SBatchCase> {};

TEST_P(Batch, OneBadFileAmongGoodOnes) {
  CScratchFolder cFolder;
  // Different rates and channel counts, so a worker that reuses its instance must restart it properly.
  AudioWrite(cFolder / "a.wav", Sine(1000.0, 0.3, 48000, 1.0, 2));
  AudioWrite(cFolder / "b.wav", Sine(100.0, 0.3, 44100, 0.7, 1));
  AudioWrite(cFolder / "c.flac", Sine(1000.0, 0.2, 96000, 0.5, 2), SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
  AudioWrite(cFolder / "d.wav", Sine(3000.0, 0.3, 48000, 0.8, 2));
  FileWrite(cFolder / "bad.wav", "not audio at all\n");
  std::filesystem::create_directory(cFolder / "single");
  std::filesystem::create_directory(cFolder / "out");
  const std::vector<std::string> vszGood = {"a.wav", "b.wav", "c.flac", "d.wav"};
  for (std::string const& rszName : vszGood)
    ASSERT_EQ(GraviqRun(_With({"render", rszName, "single/" + rszName, "-q"}, g_vszSettings), cFolder.Path()).nStatus, 0);

  const SRun sRun = GraviqRun(
      _With(_With({"render", "-o", "out", "a.wav", "b.wav", "bad.wav", "missing.wav", "c.flac", "d.wav"}, GetParam().vszOptions),
            g_vszSettings),
      cFolder.Path());
  EXPECT_EQ(sRun.nStatus, 1) << sRun.szErr;
  EXPECT_NE(sRun.szErr.find("graviq: cannot read bad.wav: not a supported audio file"), std::string::npos) << sRun.szErr;
  EXPECT_NE(sRun.szErr.find("graviq: cannot read missing.wav: No such file"), std::string::npos) << sRun.szErr;
  EXPECT_NE(sRun.szOut.find("batch: 4 done, 2 failed; 3.00 s of audio in "), std::string::npos) << sRun.szOut;
  for (std::string const& rszName : vszGood) {
    EXPECT_NE(sRun.szOut.find("wrote out/" + rszName + " ("), std::string::npos) << sRun.szOut;
    // Samples, not bytes: a float WAV's PEAK chunk carries the time of writing.
    const SAudio sBatch = AudioRead(cFolder / ("out/" + rszName)), sSingle = AudioRead(cFolder / ("single/" + rszName));
    EXPECT_EQ(sBatch.nRate, sSingle.nRate) << rszName;
    EXPECT_EQ(sBatch.nChannels, sSingle.nChannels) << rszName;
    EXPECT_TRUE(sBatch.vfSamples == sSingle.vfSamples) << rszName << " differs from its single render";
  }
  std::set<std::string> vszExpected;
  for (std::string const& rszName : vszGood) vszExpected.insert(rszName);
  std::set<std::string> vszOut;
  for (auto const& rEntry : std::filesystem::directory_iterator(cFolder / "out")) vszOut.insert(rEntry.path().filename());
  EXPECT_EQ(vszOut, vszExpected) << "a failed file left something behind";
}

INSTANTIATE_TEST_SUITE_P(Workers, Batch,
                         ::testing::Values(SBatchCase{"one worker", {"-j", "1"}}, SBatchCase{"two workers", {"-j", "2"}},
                                           SBatchCase{"more workers than files", {"--jobs=16"}},
                                           SBatchCase{"one per core", {}}),
                         SCaseName());

TEST(Batch, FormatGivesTheOutputsItsExtension) {
  CScratchFolder cFolder;
  AudioWrite(cFolder / "a.wav", Sine(1000.0, 0.3, 48000, 0.5, 2));
  std::filesystem::create_directory(cFolder / "out");
  const SRun sRun = GraviqRun({"render", "-o", "out", "a.wav", "--format", "flac", "--encoding", "pcm24", "-q"}, cFolder.Path());
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  EXPECT_EQ(sRun.szOut, "");
  EXPECT_EQ(AudioRead(cFolder / "out/a.flac").Frames(), 24000u);
}

// Each worker's instance asks its host for the rate on every block; the
// host answers with what that instance was started at, not what another
// worker announced meanwhile.
TEST(Batch, EveryInstanceHearsItsOwnRate) {
  CScratchFolder cFolder;
  const std::vector<int> vnRates = {44100, 48000, 96000, 192000, 22050, 88200};
  std::vector<std::string> vszArgs = {"render", "-o", "out", "-j", "3", "-q", "--plugin", GRAVIQ_FAKE_RATE};
  for (int nRate : vnRates) {
    const std::string szName = std::to_string(nRate) + ".wav";
    AudioWrite(cFolder / szName, Sine(1000.0, 0.3, nRate, 1.0, 2));
    vszArgs.push_back(szName);
  }
  std::filesystem::create_directory(cFolder / "out");
  const SRun sRun = GraviqRun(vszArgs, cFolder.Path());
  ASSERT_EQ(sRun.nStatus, 0) << sRun.szErr;
  for (int nRate : vnRates) {
    const SAudio sOut = AudioRead(cFolder / ("out/" + std::to_string(nRate) + ".wav"));
    ASSERT_EQ(sOut.Frames(), static_cast<size_t>(nRate)) << nRate;
    const float fExpected = static_cast<float>(1e-6 * nRate);
    size_t nWrong = 0;
    for (float fSample : sOut.vfSamples) nWrong += fSample != fExpected;
    EXPECT_EQ(nWrong, 0u) << "samples of the " << nRate << " Hz file rendered with another rate's answer";
  }
}

struct SBatchMisuse {
  char const* szWhat;
  std::vector<std::string> vszArgs;
  char const* szMessage;
};

std::ostream& operator<<(std::ostream& a_rStream, SBatchMisuse const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class BatchMisuse : public ::testing::TestWithParam<SBatchMisuse> {};

TEST_P(BatchMisuse, RefusedBeforeAnythingIsWritten) {
  SBatchMisuse const& rCase = GetParam();
  CScratchFolder cFolder;
  AudioWrite(cFolder / "a.wav", Sine(1000.0, 0.3, 48000, 0.2, 2));
  std::filesystem::create_directories(cFolder / "sub");
  AudioWrite(cFolder / "sub/a.wav", Sine(1000.0, 0.3, 48000, 0.2, 2));
  std::filesystem::create_directory(cFolder / "out");
  const std::set<std::string> vszBefore = cFolder.Listing();
  const SRun sRun = GraviqRun(rCase.vszArgs, cFolder.Path());
  EXPECT_NE(sRun.nStatus, 0);
  EXPECT_EQ(sRun.szErr.find('\n'), sRun.szErr.size() - 1) << "not one line: " << sRun.szErr;
  EXPECT_NE(sRun.szErr.find(rCase.szMessage), std::string::npos) << sRun.szErr;
  EXPECT_EQ(cFolder.Listing(), vszBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchMisuse,
    ::testing::Values(
        SBatchMisuse{"no such folder", {"render", "-o", "nowhere", "a.wav"}, "cannot write into nowhere: no such folder"},
        SBatchMisuse{"two inputs of one name", {"render", "-o", "out", "a.wav", "sub/a.wav"}, "would both be written to out/a.wav"},
        SBatchMisuse{"no input", {"render", "-o", "out"}, "wrong number of arguments"},
        SBatchMisuse{"workers without a batch", {"render", "a.wav", "b.wav", "-j", "2"}, "-j is for batches"},
        SBatchMisuse{"no workers", {"render", "-o", "out", "a.wav", "-j", "0"}, "-j: \"0\" is not a whole number 1 .. 256"},
        SBatchMisuse{"standard input", {"render", "-o", "out", "-"}, "a batch reads files"}),
    SCaseName());

}  // namespace
}  // namespace GraviqTest
