// SPDX-License-Identifier: GPL-3.0-or-later
// The output's extension chooses its format among all libsndfile writes,
// MP3 and Opus included where this libsndfile carries them; an extension it
// does not know is an error that lists the ones it does. Where the output
// format has no encoding like the input's (MP3 into WAV), the output is
// 24-bit PCM and the report says so.

#include <sndfile.h>

#include <gtest/gtest.h>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

// Runs graviq render once for each table row and compares the container and encoding that
// libsndfile reads back from the output with what the row names. A row passes first through
// _Writable, for the output and then for the input, so a libsndfile without one of the codecs
// skips it instead of failing. The input is a generated stereo tone in a scratch folder, and the
// folder's listing shows what a refused run left behind. Empty inputs may end in either of two
// ways, a readable file of no frames or a refusal with status 1. A separate test covers an
// extension graviq does not know.
struct SExtensionCase {
  char const* szOutput;
  int nFormat;  // container, and encoding where the extension implies one
  bool bEncodingChecked;
  bool bEmptyInput = false;  // no frames: a readable empty file, or a refusal that writes nothing
  char const* szInput = "in.wav";
  int nInputFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  char const* szEncodingLine = nullptr;  // the report's line when the input's encoding cannot be kept
};

// SCaseName turns this text into the test's name, and gtest refuses two equal names in one suite,
// so it has to tell rows apart: "out.wav from in.mp3" becomes out_wav_from_in_mp3.
std::ostream& operator<<(std::ostream& a_rStream, SExtensionCase const& a_rCase) {
  a_rStream << a_rCase.szOutput;
  if (std::string(a_rCase.szInput) != "in.wav") a_rStream << " from " << a_rCase.szInput;
  return a_rStream << (a_rCase.bEmptyInput ? " of an empty input" : "");
}

// Asked of libsndfile itself: whether it writes a format at all.
bool _Writable(int a_nFormat) {
  // sf_format_check judges the channel count and rate together with the format, so both are filled
  // in with what the test's own input has, stereo at 48000.
  SF_INFO info{};
  info.format = a_nFormat;
  info.channels = 2;
  info.samplerate = 48000;
  return sf_format_check(&info) != 0;
}

class RenderExtension : public ::testing::TestWithParam<SExtensionCase> {};

TEST_P(RenderExtension, ChoosesTheFormat) {
  SExtensionCase const& rCase = GetParam();
  // Both checks come before AudioWrite, which would record a failure, not a skip, for an input
  // format this libsndfile cannot write.
  if (!_Writable(rCase.nFormat)) GTEST_SKIP() << "this libsndfile does not write " << rCase.szOutput;
  if (!_Writable(rCase.nInputFormat)) GTEST_SKIP() << "this libsndfile does not write " << rCase.szInput;
  CScratchFolder folder;
  // A length of 0.0 s gives no frames but keeps the channel count and rate, so the empty file
  // still has a valid header; 0.5 s gives 24000 frames.
  const SAudio input = Sine(440.0, 0.25, 48000, rCase.bEmptyInput ? 0.0 : 0.5, 2);
  AudioWrite(folder / rCase.szInput, input, rCase.nInputFormat);
  const SRun run = GraviqRun({"render", rCase.szInput, rCase.szOutput}, folder.Path());
  // Only an empty row may end with a status other than 0. It must then leave the input as the sole
  // entry, so a partly written output fails the test too.
  if (rCase.bEmptyInput && run.nStatus != 0) {
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.szErr.find("the input holds no audio, and an empty"), std::string::npos) << run.szErr;
    EXPECT_EQ(folder.Listing(), std::set<std::string>{rCase.szInput});
    return;
  }
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  // The appended line break makes the expected text run to the end of its line. Rows without such
  // a text must not print an encoding line at all.
  if (rCase.szEncodingLine)
    EXPECT_NE(run.szOut.find(std::string(rCase.szEncodingLine) + "\n"), std::string::npos) << run.szOut;
  else
    EXPECT_EQ(run.szOut.find("encoding:"), std::string::npos) << run.szOut;
  SF_INFO info{};
  SNDFILE* pFile = sf_open((folder / rCase.szOutput).c_str(), SFM_READ, &info);
  ASSERT_NE(pFile, nullptr) << sf_strerror(nullptr);
  float afFrame[2];
  // Asking for one frame and getting none proves emptiness by decoding, whatever frame count the
  // header gives.
  if (rCase.bEmptyInput) {
    EXPECT_EQ(sf_readf_float(pFile, afFrame, 1), 0);
  }
  sf_close(pFile);
  // The mask drops the byte order bits libsndfile may report. A row with bEncodingChecked false
  // has to give a bare container in nFormat, as the encoding bits are removed only from the file's
  // side.
  const int nMask = SF_FORMAT_TYPEMASK | (rCase.bEncodingChecked ? SF_FORMAT_SUBMASK : 0);
  EXPECT_EQ(info.format & nMask, rCase.nFormat);
  EXPECT_EQ(info.channels, 2);
}

// The 16-bit WAV input keeps its encoding in the PCM containers, out.FLAC covers an extension in
// capitals, and the rows with a compressed input expect 24-bit PCM. The last five rows are the
// empty inputs.
INSTANTIATE_TEST_SUITE_P(Extensions, RenderExtension,
                         ::testing::Values(SExtensionCase{"out.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
                                           SExtensionCase{"out.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, true},
                                           SExtensionCase{"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
                                           SExtensionCase{"out.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, true},
                                           SExtensionCase{"out.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, true},
                                           SExtensionCase{"out.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, true},
                                           SExtensionCase{"out.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, true},
                                           SExtensionCase{"out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
                                           SExtensionCase{"out.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
                                           SExtensionCase{"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true, false, "in.mp3",
                                                          SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                                                          "encoding: Signed 24 bit PCM, as WAV (Microsoft) does not "
                                                          "hold the input's MPEG Layer III"},
                                           SExtensionCase{"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true, false, "in.ogg",
                                                          SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                                                          "encoding: Signed 24 bit PCM, as WAV (Microsoft) does not "
                                                          "hold the input's Vorbis"},
                                           SExtensionCase{"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true, false, "in.opus",
                                                          SF_FORMAT_OGG | SF_FORMAT_OPUS,
                                                          "encoding: Signed 24 bit PCM, as AIFF (Apple/SGI) does not "
                                                          "hold the input's Opus"},
                                           SExtensionCase{"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true, true},
                                           SExtensionCase{"out.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true, true},
                                           SExtensionCase{"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true, true},
                                           SExtensionCase{"out.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, true, true},
                                           SExtensionCase{"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, true}),
                         SCaseName());

// Status 2 sets this error apart from the refusal of an empty input, which ends with 1.
TEST(RenderExtension, UnknownOneListsTheKnown) {
  CScratchFolder folder;
  AudioWrite(folder / "in.wav", Sine(440.0, 0.25, 48000, 0.1, 2));
  const SRun run = GraviqRun({"render", "in.wav", "out.xyz"}, folder.Path());
  EXPECT_EQ(run.nStatus, 2);
  EXPECT_NE(run.szErr.find("cannot tell the format of out.xyz from its extension"), std::string::npos) << run.szErr;
  // Each name is searched for by itself, so the order of the list and further formats in it do not
  // matter.
  for (char const* szKnown : {"wav", "flac", "aiff", "w64", "caf"})
    EXPECT_NE(run.szErr.find(szKnown), std::string::npos) << szKnown << " missing from: " << run.szErr;
  EXPECT_EQ(folder.Listing(), std::set<std::string>{"in.wav"});
}

}  // namespace
}  // namespace GraviqTest
