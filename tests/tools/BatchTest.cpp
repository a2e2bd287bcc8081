// SPDX-License-Identifier: GPL-3.0-or-later
// graviq render -o OUTDIR IN...: every good file is rendered exactly as a
// single render would do it, whatever the number of workers; a bad file
// fails alone, leaves nothing behind, and makes the exit status non-zero.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

// Runs graviq in scratch folders and judges it by exit status, printed text and the files it
// leaves. The main test renders four good files singly as references, then batches them with two
// bad inputs under several worker counts and compares samples; these settings go to both sides, so
// any difference comes from batching. The other tests cover output naming, each instance's own
// sample rate, and misuse that must leave the folder as it was.
const std::vector<std::string> g_vszSettings = {"-s", "1000 Hz=+6", "-s", "100 Hz=-4", "-s", "Oversamp=OS x2"};

// Appends to a copy, so the shared settings stay unchanged and calls can be nested to join three
// lists.
std::vector<std::string> _With(std::vector<std::string> a_vszArgs, std::vector<std::string> const& a_rvszMore) {
  a_vszArgs.insert(a_vszArgs.end(), a_rvszMore.begin(), a_rvszMore.end());
  return a_vszArgs;
}

// vszOptions reach only the batch command, whereas bAlign changes the settings of the single
// renders too.
struct SBatchCase {
  char const* szWhat;
  std::vector<std::string> vszOptions;
  bool bAlign = false;  // single renders and the batch with --align: the delay found for each rate
};

// GoogleTest prints the parameter through this operator, so a failure names its case.
std::ostream& operator<<(std::ostream& a_rStream, SBatchCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class Batch : public ::testing::TestWithParam<SBatchCase> {};

TEST_P(Batch, OneBadFileAmongGoodOnes) {
  CScratchFolder folder;
  // Different rates and channel counts, so a worker that reuses its instance must restart it properly.
  AudioWrite(folder / "a.wav", Sine(1000.0, 0.3, 48000, 1.0, 2));
  AudioWrite(folder / "b.wav", Sine(100.0, 0.3, 44100, 0.7, 1));
  AudioWrite(folder / "c.flac", Sine(1000.0, 0.2, 96000, 0.5, 2), SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
  AudioWrite(folder / "d.wav", Sine(3000.0, 0.3, 48000, 0.8, 2));
  // Two kinds of failure are tried: this file exists but holds no audio, while missing.wav is
  // never created.
  FileWrite(folder / "bad.wav", "not audio at all\n");
  std::filesystem::create_directory(folder / "single");
  std::filesystem::create_directory(folder / "out");
  const std::vector<std::string> vszGood = {"a.wav", "b.wav", "c.flac", "d.wav"};
  const std::vector<std::string> vszSettings =
      GetParam().bAlign ? _With(g_vszSettings, {"--align", "-s", "High Qua=On"}) : g_vszSettings;
  // The references must exist before anything can be compared with them, so a failed single render
  // ends the test here.
  for (std::string const& rszName : vszGood)
    ASSERT_EQ(GraviqRun(_With({"render", rszName, "single/" + rszName, "-q"}, vszSettings), folder.Path()).nStatus, 0);

  // The bad inputs stand in the middle of the list, so good files still follow them and show that
  // the batch carries on.
  const SRun run = GraviqRun(
      _With(_With({"render", "-o", "out", "a.wav", "b.wav", "bad.wav", "missing.wav", "c.flac", "d.wav"}, GetParam().vszOptions),
            vszSettings),
      folder.Path());
  EXPECT_EQ(run.nStatus, 1) << run.szErr;
  EXPECT_NE(run.szErr.find("graviq: cannot read bad.wav: not a supported audio file"), std::string::npos) << run.szErr;
  EXPECT_NE(run.szErr.find("graviq: cannot read missing.wav: No such file"), std::string::npos) << run.szErr;
  // The four good files last 1.0 + 0.7 + 0.5 + 0.8 = 3.00 s; the two failed inputs add nothing to
  // the total.
  EXPECT_NE(run.szOut.find("batch: 4 done, 2 failed; 3.00 s of audio in "), std::string::npos) << run.szOut;
  for (std::string const& rszName : vszGood) {
    EXPECT_NE(run.szOut.find("wrote out/" + rszName + " ("), std::string::npos) << run.szOut;
    // Samples, not bytes: a float WAV's PEAK chunk carries the time of writing.
    const SAudio batch = AudioRead(folder / ("out/" + rszName)), single = AudioRead(folder / ("single/" + rszName));
    EXPECT_EQ(batch.nRate, single.nRate) << rszName;
    EXPECT_EQ(batch.nChannels, single.nChannels) << rszName;
    // Samples must match exactly, with no tolerance. Comparing inside EXPECT_TRUE keeps a failure
    // from printing the sample vectors.
    EXPECT_TRUE(batch.vfSamples == single.vfSamples) << rszName << " differs from its single render";
  }
  // Sets are compared because a directory is listed in no fixed order. A partial or temporary file
  // left in out would show up as an extra name.
  std::set<std::string> vszExpected;
  for (std::string const& rszName : vszGood) vszExpected.insert(rszName);
  std::set<std::string> vszOut;
  for (auto const& rEntry : std::filesystem::directory_iterator(folder / "out")) vszOut.insert(rEntry.path().filename());
  EXPECT_EQ(vszOut, vszExpected) << "a failed file left something behind";
}

// The last row repeats two workers with bAlign set; "one per core" passes no -j and so takes the
// default.
INSTANTIATE_TEST_SUITE_P(Workers, Batch,
                         ::testing::Values(SBatchCase{"one worker", {"-j", "1"}}, SBatchCase{"two workers", {"-j", "2"}},
                                           SBatchCase{"more workers than files", {"--jobs=16"}},
                                           SBatchCase{"one per core", {}},
                                           SBatchCase{"two workers, aligned", {"-j", "2"}, true}),
                         SCaseName());

TEST(Batch, FormatGivesTheOutputsItsExtension) {
  CScratchFolder folder;
  AudioWrite(folder / "a.wav", Sine(1000.0, 0.3, 48000, 0.5, 2));
  std::filesystem::create_directory(folder / "out");
  // The input a.wav has to come out as a.flac, and -q must leave standard output empty.
  const SRun run = GraviqRun({"render", "-o", "out", "a.wav", "--format", "flac", "--encoding", "pcm24", "-q"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_EQ(run.szOut, "");
  // 0.5 s at 48000 Hz is 24000 frames.
  EXPECT_EQ(AudioRead(folder / "out/a.flac").Frames(), 24000u);
}

// Each worker's instance asks its host for the rate on every block; the
// host answers with what that instance was started at, not what another
// worker announced meanwhile.
TEST(Batch, EveryInstanceHearsItsOwnRate) {
  CScratchFolder folder;
  // No rate occurs twice, so an answer meant for another file cannot pass unnoticed. With six
  // files for three workers, rates also change while other instances may be running.
  const std::vector<int> vnRates = {44100, 48000, 96000, 192000, 22050, 88200};
  std::vector<std::string> vszArgs = {"render", "-o", "out", "-j", "3", "-q", "--plugin", GRAVIQ_FAKE_RATE};
  for (int nRate : vnRates) {
    const std::string szName = std::to_string(nRate) + ".wav";
    // One second of audio makes the frame count equal the rate, which is checked below.
    AudioWrite(folder / szName, Sine(1000.0, 0.3, nRate, 1.0, 2));
    vszArgs.push_back(szName);
  }
  std::filesystem::create_directory(folder / "out");
  const SRun run = GraviqRun(vszArgs, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  for (int nRate : vnRates) {
    const SAudio out = AudioRead(folder / ("out/" + std::to_string(nRate) + ".wav"));
    ASSERT_EQ(out.Frames(), static_cast<size_t>(nRate)) << nRate;
    // The plug-in is expected to output the rate it was told times 1e-6 in every sample, so 48000
    // Hz reads as 0.048. The product is narrowed to float before the exact comparison.
    const float fExpected = static_cast<float>(1e-6 * nRate);
    size_t nWrong = 0;
    // Counting the mismatches gives one message per file instead of one per sample.
    for (float fSample : out.vfSamples) nWrong += fSample != fExpected;
    EXPECT_EQ(nWrong, 0u) << "samples of the " << nRate << " Hz file rendered with another rate's answer";
  }
}

// A command line to be refused, with a part of the message it must give.
struct SBatchMisuse {
  char const* szWhat;
  std::vector<std::string> vszArgs;
  char const* szMessage;
};

std::ostream& operator<<(std::ostream& a_rStream, SBatchMisuse const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class BatchMisuse : public ::testing::TestWithParam<SBatchMisuse> {};

TEST_P(BatchMisuse, RefusedBeforeAnythingIsWritten) {
  SBatchMisuse const& rCase = GetParam();
  CScratchFolder folder;
  AudioWrite(folder / "a.wav", Sine(1000.0, 0.3, 48000, 0.2, 2));
  // The second a.wav differs only in its folder, so both would get the same output name. empty.wav
  // has a length of 0 s, for the MP3 case.
  std::filesystem::create_directories(folder / "sub");
  AudioWrite(folder / "sub/a.wav", Sine(1000.0, 0.3, 48000, 0.2, 2));
  AudioWrite(folder / "empty.wav", Sine(1000.0, 0.3, 48000, 0.0, 2));
  std::filesystem::create_directory(folder / "out");
  // Taken after the inputs and out are in place, so any later difference is the command's doing.
  const std::set<std::string> vszBefore = folder.Listing();
  const SRun run = GraviqRun(rCase.vszArgs, folder.Path());
  EXPECT_NE(run.nStatus, 0);
  // The first newline must also be the last character, which means exactly one line. Empty text
  // would pass here, since both sides become npos, but the message check below catches it.
  EXPECT_EQ(run.szErr.find('\n'), run.szErr.size() - 1) << "not one line: " << run.szErr;
  EXPECT_NE(run.szErr.find(rCase.szMessage), std::string::npos) << run.szErr;
  EXPECT_EQ(folder.Listing(), vszBefore);
}

// Each row breaks one rule and otherwise uses inputs the test has created, so the expected message
// can be tied to that rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchMisuse,
    ::testing::Values(
        SBatchMisuse{"no such folder", {"render", "-o", "nowhere", "a.wav"}, "cannot write into nowhere: no such folder"},
        SBatchMisuse{"two inputs of one name", {"render", "-o", "out", "a.wav", "sub/a.wav"}, "would both be written to out/a.wav"},
        SBatchMisuse{"no input", {"render", "-o", "out"}, "wrong number of arguments"},
        SBatchMisuse{"workers without a batch", {"render", "a.wav", "b.wav", "-j", "2"}, "-j is for batches"},
        SBatchMisuse{"no workers", {"render", "-o", "out", "a.wav", "-j", "0"}, "-j: \"0\" is not a whole number 1 .. 256"},
        SBatchMisuse{"standard input", {"render", "-o", "out", "-"}, "a batch reads files"},
        SBatchMisuse{"empty input to MP3", {"render", "-o", "out", "empty.wav", "--format", "mp3"},
                     "cannot write out/empty.mp3: the input holds no audio"}),
    SCaseName());

}  // namespace
}  // namespace GraviqTest
