// SPDX-License-Identifier: GPL-3.0-or-later
// graviq render reads "-" (standard input) and pipes wherever libsndfile
// reads the format from a stream, and says so clearly where it cannot or the
// stream ends before the length its header announces. A length that only
// holds a place (what sox and ffmpeg write into a pipe) is read to the end;
// a file cut off before its header's length is taken with a warning, or
// refused with --strict.

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "GraviqProcess.h"

namespace GraviqTest {
namespace {

constexpr int64_t kSizesKept = -1;

struct SInputCase {
  char const* szWhat;
  char const* szInputName;  // as given to graviq
  int nFormat;              // of the bytes fed to standard input
  size_t cbCut;             // feed only this many bytes when not 0
  bool bUnknownLength;      // an AU header whose data size says "unknown"
  char const* szRefusal;    // a part of the error line, or nullptr
  int64_t nWavDataSize = kSizesKept;  // written into a 44-byte WAV header's data size (and RIFF size)
  bool bFile = false;                 // the bytes as the file szInputName rather than on standard input
  size_t nFrames = 0;                 // the frames expected out, when not the input's
  char const* szWarning = nullptr;    // the one line on standard error
  std::vector<std::string> vszOptions = {};
};

void _SizeWrite(std::string& a_rszBytes, size_t a_nAt, uint32_t a_nSize) {
  for (int i = 0; i < 4; ++i) a_rszBytes[a_nAt + static_cast<size_t>(i)] = static_cast<char>((a_nSize >> (8 * i)) & 0xffu);
}

std::ostream& operator<<(std::ostream& a_rStream, SInputCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class RenderInput : public ::testing::TestWithParam<SInputCase> {};

TEST_P(RenderInput, ReadsStandardInputWhereTheFormatStreams) {
  SInputCase const& rCase = GetParam();
  CScratchFolder folder, source;
  const SAudio input = Sine(440.0, 0.25, 48000, 1.0, 2);
  AudioWrite(source / "source", input, rCase.nFormat);
  std::string szBytes = FileText(source / "source");
  if (rCase.cbCut) szBytes.resize(rCase.cbCut);
  if (rCase.bUnknownLength) szBytes.replace(8, 4, "\xff\xff\xff\xff");
  if (rCase.nWavDataSize != kSizesKept) {
    const auto nData = static_cast<uint32_t>(rCase.nWavDataSize);
    _SizeWrite(szBytes, 40, nData);
    _SizeWrite(szBytes, 4, nData > 0xffffffffu - 36 ? nData : nData + 36);
  }
  if (rCase.bFile) FileWrite(folder / rCase.szInputName, szBytes);
  const std::set<std::string> vszBefore = folder.Listing();

  int aPipe[2];
  ASSERT_EQ(pipe(aPipe), 0);
  SLaunch launch;
  launch.szFolder = folder.Path();
  launch.vszArgs = {"render", rCase.szInputName, "out.wav", "--encoding", "float", "-q"};
  launch.vszArgs.insert(launch.vszArgs.end(), rCase.vszOptions.begin(), rCase.vszOptions.end());
  launch.nInput = aPipe[0];
  CLaunched graviq(launch);
  close(aPipe[0]);
  if (rCase.bFile) szBytes.clear();
  // graviq may stop reading early (a refused stream); its end then takes the rest.
  std::thread feed([&] {
    signal(SIGPIPE, SIG_IGN);
    size_t nDone = 0;
    while (nDone < szBytes.size()) {
      const ssize_t nWritten = write(aPipe[1], szBytes.data() + nDone, szBytes.size() - nDone);
      if (nWritten <= 0) break;
      nDone += static_cast<size_t>(nWritten);
    }
    close(aPipe[1]);
  });
  const SRun run = graviq.Wait();
  feed.join();

  if (rCase.szRefusal) {
    EXPECT_NE(run.nStatus, 0);
    EXPECT_NE(run.szErr.find(rCase.szRefusal), std::string::npos) << run.szErr;
    EXPECT_EQ(folder.Listing(), vszBefore);
    return;
  }
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_EQ(run.szErr, rCase.szWarning ? "graviq: warning: " + std::string(rCase.szWarning) + "\n" : "");
  const SAudio output = AudioRead(folder / "out.wav");
  EXPECT_EQ(output.nChannels, 2);
  EXPECT_EQ(output.Frames(), rCase.nFrames ? rCase.nFrames : input.Frames());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, RenderInput,
    ::testing::Values(
        SInputCase{"WAV through dash", "-", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false, nullptr},
        SInputCase{"AIFF through dev stdin", "/dev/stdin", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 0, false, nullptr},
        SInputCase{"AU of unknown length", "-", SF_FORMAT_AU | SF_FORMAT_FLOAT, 0, true, nullptr},
        SInputCase{"Ogg Vorbis through dash", "-", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0, false, nullptr},
        SInputCase{"FLAC needs a file", "-", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0, false, "need a file"},
        SInputCase{"CAF read as nothing", "-", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 0, false,
                   "the stream ended after 0 of the 48000 frames"},
        SInputCase{"WAV cut short", "-", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44 + 4 * 20000, false,
                   "the stream ended after 20000 of the 48000 frames"},
        // What sox and ffmpeg write into a pipe, which they cannot seek back into.
        SInputCase{"WAV of sox's placeholder length", "-", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false, nullptr,
                   0x7ffff000},
        SInputCase{"WAV of all-ones lengths", "-", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false, nullptr, 0xffffffff},
        SInputCase{"WAV of lengths 0", "-", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false, nullptr, 0},
        SInputCase{"WAV of placeholder length cut by its writer", "-", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                   44 + 4 * 20000, false, nullptr, 0x7ffff000, false, 20000},
        SInputCase{"WAV of a real length beyond the stream", "-", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false,
                   "the stream ended after 48000 of the 49000 frames", 4 * 49000},
        SInputCase{"WAV file cut short is taken with a warning", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                   44 + 4 * 20000, false, nullptr, kSizesKept, true, 20000,
                   "in.wav ends after 20000 of the 48000 frames its header announces; the render takes what is there"},
        SInputCase{"WAV file cut short is refused when strict", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                   44 + 4 * 20000, false, "in.wav ends after 20000 of the 48000 frames its header announces (--strict)",
                   kSizesKept, true, 0, nullptr, {"--strict"}},
        SInputCase{"AIFF file cut short is taken with a warning", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                   54 + 4 * 20000, false, nullptr, kSizesKept, true, 20000,
                   "in.aiff ends after 20000 of the 48000 frames its header announces; the render takes what is there"},
        SInputCase{"WAV file of placeholder length is whole", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false,
                   nullptr, 0xffffffff, true}),
    SCaseName());

// sox and ffmpeg writing WAV into a pipe that graviq reads.
struct SProducerCase {
  char const* szProgram;
  char const* szCommand;  // writes 3 s at 48 kHz into standard output
};

std::ostream& operator<<(std::ostream& a_rStream, SProducerCase const& a_rCase) { return a_rStream << a_rCase.szCommand; }

class RenderFromPipe : public ::testing::TestWithParam<SProducerCase> {};

TEST_P(RenderFromPipe, TakesTheWholeStream) {
  SProducerCase const& rCase = GetParam();
  if (!ProgramFound(rCase.szProgram)) GTEST_SKIP() << rCase.szProgram << " is not installed";
  CScratchFolder folder;
  ASSERT_EQ(ShellRun(std::string(rCase.szCommand) + " 2>/dev/null | graviq render - out.wav -q 2>err", folder.Path()), 0)
      << FileText(folder / "err");
  EXPECT_EQ(FileText(folder / "err"), "");
  const SAudio output = AudioRead(folder / "out.wav");
  EXPECT_EQ(output.nChannels, 2);
  EXPECT_EQ(output.Frames(), 144000u);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RenderFromPipe,
    ::testing::Values(SProducerCase{"sox", "sox -n -t wav -b 16 -c 2 -r 48000 - synth 3 sine 440"},
                      SProducerCase{"sox", "sox -n -t wav -b 24 -c 2 -r 48000 - synth 3 sine 440"},
                      SProducerCase{"ffmpeg", "ffmpeg -loglevel error -f lavfi -i sine=f=440:d=3:sample_rate=48000 "
                                              "-ac 2 -f wav -"},
                      SProducerCase{"ffmpeg", "ffmpeg -loglevel error -f lavfi -i sine=f=440:d=3:sample_rate=48000 "
                                              "-ac 2 -c:a pcm_f32le -f wav -"}),
    SCaseName());

}  // namespace
}  // namespace GraviqTest
