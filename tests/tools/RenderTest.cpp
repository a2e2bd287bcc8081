// graviq render: a band boosted or cut on the command line shows up in the
// rendered file by exactly its gain at its centre frequency, measured here
// independently with a Goertzel filter.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

struct SBandCase {
  char const* szBand;      // the host's name
  int nBand;               // 0..31 on the grid
  char const* szGain;      // as a person types it
  char const* szScale;
  char const* szOversampling;
  double fExpectedDb;
  int nChannels;
};

// Band b sits at 10^((b + 12) / 10) Hz (the third-octave series; band 18 is 1 kHz).
double _CentreHz(int a_nBand) { return std::pow(10.0, (a_nBand + 12) / 10.0); }

std::ostream& operator<<(std::ostream& a_rStream, SBandCase const& a_rCase) {
  return a_rStream << a_rCase.szBand << "=" << a_rCase.szGain << ", Scale " << a_rCase.szScale << ", "
                   << a_rCase.szOversampling << ", " << a_rCase.nChannels << " channel(s)";
}

class RenderBandGain : public ::testing::TestWithParam<SBandCase> {};

TEST_P(RenderBandGain, ShowsTheBandGainAtItsCentre) {
  SBandCase const& rCase = GetParam();
  CScratchFolder folder;
  const int nRate = 48000;
  const double fHz = _CentreHz(rCase.nBand);
  const SAudio input = Sine(fHz, 0.125, nRate, 1.5, rCase.nChannels);
  AudioWrite(folder / "in.wav", input);

  const SRun run = GraviqRun({"render", "in.wav", "out.wav", "--quiet", "-s", std::string(rCase.szBand) + "=" + rCase.szGain,
                               "-s", std::string("Scale=") + rCase.szScale, "-s",
                               std::string("Oversamp=") + rCase.szOversampling},
                              folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_EQ(run.szOut, "");

  const SAudio output = AudioRead(folder / "out.wav");
  ASSERT_EQ(output.nChannels, rCase.nChannels);
  EXPECT_EQ(output.nRate, nRate);
  ASSERT_EQ(output.Frames(), input.Frames());
  // Past the filters' onset, one second of steady tone.
  const size_t nStart = static_cast<size_t>(nRate / 4), nCount = static_cast<size_t>(nRate);
  for (int c = 0; c < rCase.nChannels; ++c) {
    const double fIn = GoertzelAmplitude(input.Channel(c), nStart, nCount, fHz, nRate);
    const double fOut = GoertzelAmplitude(output.Channel(c), nStart, nCount, fHz, nRate);
    EXPECT_NEAR(20.0 * std::log10(fOut / fIn), rCase.fExpectedDb, 0.1) << "channel " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Bands, RenderBandGain,
                         ::testing::Values(SBandCase{"1000 Hz", 18, "+6", "+/-6 dB", "OS x1", 6.0, 2},
                                           SBandCase{"100 Hz", 8, "-9 dB", "+/-12 dB", "OS x4", -9.0, 2},
                                           SBandCase{"5000 Hz", 25, "+12", "+/-12 dB", "OS x2", 12.0, 2},
                                           SBandCase{"250 Hz", 12, "+4.5", "+/-6 dB", "OS x8", 4.5, 1},
                                           SBandCase{"1000 Hz", 18, "-6", "+/-12 dB", "OS x1", -6.0, 1}),
                         SCaseName());

// The output keeps the input's format unless OUT's extension or --format asks
// for another; the summary names the peak and the -3 dBFS check.
TEST(Render, KeepsTheInputFormatAndReportsThePeak) {
  CScratchFolder folder;
  AudioWrite(folder / "in.wav", Sine(1000.0, 0.5, 44100, 0.5, 2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  SRun run = GraviqRun({"render", "in.wav", "same.wav", "-s", "1000 Hz=+6"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  // 0.5 boosted by 6 dB peaks near 1.0: above the indicator's 0.707.
  double fPeakDb = -100.0;
  ASSERT_EQ(std::sscanf(run.szOut.c_str() + run.szOut.find("output peak "), "output peak %lf dBFS", &fPeakDb), 1);
  EXPECT_NEAR(fPeakDb, 0.0, 0.5) << run.szOut;
  EXPECT_NE(run.szOut.find("overload: yes"), std::string::npos) << run.szOut;
  EXPECT_NE(run.szOut.find("x realtime"), std::string::npos) << run.szOut;

  run = GraviqRun({"render", "in.wav", "other.flac", "-q"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  run = GraviqRun({"render", "in.wav", "forced.out", "-q", "--format", "aiff", "--encoding", "float"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;

  const std::pair<char const*, int> aExpected[] = {{"same.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                                   {"other.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                                   {"forced.out", SF_FORMAT_AIFF | SF_FORMAT_FLOAT}};
  for (auto const& [szName, nFormat] : aExpected) {
    SF_INFO info{};
    SNDFILE* pFile = sf_open((folder / szName).c_str(), SFM_READ, &info);
    ASSERT_NE(pFile, nullptr) << szName;
    EXPECT_EQ(info.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), nFormat) << szName;
    EXPECT_EQ(info.samplerate, 44100) << szName;
    EXPECT_EQ(info.frames, 22050) << szName;
    sf_close(pFile);
  }
}

}  // namespace
}  // namespace GraviqTest
