// graviq render reads "-" (standard input) and pipes wherever libsndfile
// reads the format from a stream, and says so clearly where it cannot or the
// stream ends before the length its header announces.

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "GraviqProcess.h"

namespace GraviqTest {
namespace {

struct SInputCase {
  char const* szWhat;
  char const* szInputName;  // as given to graviq
  int nFormat;              // of the bytes fed to standard input
  size_t cbCut;             // feed only this many bytes when not 0
  bool bUnknownLength;      // an AU header whose data size says "unknown"
  char const* szRefusal;    // a part of the error line, or nullptr
};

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

  int aPipe[2];
  ASSERT_EQ(pipe(aPipe), 0);
  SLaunch launch;
  launch.szFolder = folder.Path();
  launch.vszArgs = {"render", rCase.szInputName, "out.wav", "--encoding", "float"};
  launch.nInput = aPipe[0];
  CLaunched graviq(launch);
  close(aPipe[0]);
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
    EXPECT_EQ(folder.Listing(), std::set<std::string>{});
    return;
  }
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const SAudio output = AudioRead(folder / "out.wav");
  EXPECT_EQ(output.nChannels, 2);
  EXPECT_EQ(output.Frames(), input.Frames());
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
                   "the stream ended after 20000 of the 48000 frames"}),
    SCaseName());

}  // namespace
}  // namespace GraviqTest
