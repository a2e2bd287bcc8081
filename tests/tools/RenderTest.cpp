// SPDX-License-Identifier: GPL-3.0-or-later
// graviq render: a band boosted or cut on the command line shows up in the
// rendered file by exactly its gain at its centre frequency, measured here
// independently with a Goertzel filter.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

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

// The render report states the path's delay, the group delay at 1 kHz: the
// lag of a 1 kHz tone measured on the output. Oversampling's filters delay
// the output by it; --align moves the output back, so that clicks come out
// where they went in, the last one too, in a file as long as the input.
struct SAlignCase {
  char const* szOversampling;
  char const* szHighQuality;
};

std::ostream& operator<<(std::ostream& a_rStream, SAlignCase const& a_rCase) {
  return a_rStream << a_rCase.szOversampling << ", High Quality " << a_rCase.szHighQuality;
}

// The phase of the a_fHz component of a Hann-windowed stretch, against time 0 of the file.
double _Phase(std::vector<float> const& a_rvfSignal, size_t a_nStart, size_t a_nCount, double a_fHz, double a_fRate) {
  std::complex<double> sum;
  for (size_t i = 0; i < a_nCount; ++i) {
    const double fWindow = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(a_nCount));
    const double fTime = static_cast<double>(a_nStart + i);
    sum += fWindow * a_rvfSignal[a_nStart + i] * std::polar(1.0, -2.0 * M_PI * a_fHz * fTime / a_fRate);
  }
  return std::arg(sum);
}

// The frame of the largest magnitude in [a_nFrom, a_nTo).
size_t _PeakFrame(std::vector<float> const& a_rvfSignal, size_t a_nFrom, size_t a_nTo) {
  size_t nPeak = a_nFrom;
  for (size_t i = a_nFrom; i < a_nTo; ++i)
    if (std::fabs(a_rvfSignal[i]) > std::fabs(a_rvfSignal[nPeak])) nPeak = i;
  return nPeak;
}

class RenderAlign : public ::testing::TestWithParam<SAlignCase> {};

TEST_P(RenderAlign, TheDelayIsStatedAndAlignMovesTheOutputBack) {
  SAlignCase const& rCase = GetParam();
  CScratchFolder folder;
  const int nRate = 48000;
  const std::vector<std::string> vszSettings = {"-s", std::string("Oversamp=") + rCase.szOversampling, "-s",
                                                std::string("High Qua=") + rCase.szHighQuality};
  auto fnArgs = [&](std::vector<std::string> a_vszArgs) {
    a_vszArgs.insert(a_vszArgs.end(), vszSettings.begin(), vszSettings.end());
    return a_vszArgs;
  };

  const SAudio tone = Sine(1000.0, 0.25, nRate, 0.5, 2);
  AudioWrite(folder / "tone.wav", tone);
  SRun run = GraviqRun(fnArgs({"render", "tone.wav", "tone-out.wav"}), folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const size_t nAt = run.szOut.find("delay: ");
  ASSERT_NE(nAt, std::string::npos) << run.szOut;
  const double fDelay = std::strtod(run.szOut.c_str() + nAt + 7, nullptr);
  const std::vector<float> vfToneOut = AudioRead(folder / "tone-out.wav").Channel(0);
  ASSERT_EQ(vfToneOut.size(), tone.Frames());
  const size_t nStart = static_cast<size_t>(nRate / 8), nCount = static_cast<size_t>(nRate / 4);
  const double fLagRadians = std::remainder(_Phase(tone.Channel(0), nStart, nCount, 1000.0, nRate) -
                                                _Phase(vfToneOut, nStart, nCount, 1000.0, nRate),
                                            2.0 * M_PI);
  EXPECT_NEAR(fDelay, fLagRadians / (2.0 * M_PI * 1000.0 / nRate), 0.1) << run.szOut;

  const size_t nFrames = 4800, nLast = nFrames - 5;
  SAudio clicks;
  clicks.nChannels = 2;
  clicks.nRate = nRate;
  clicks.vfSamples.assign(2 * nFrames, 0.0f);
  for (size_t nFrame : {size_t{1000}, nLast}) clicks.vfSamples[2 * nFrame] = clicks.vfSamples[2 * nFrame + 1] = 0.5f;
  AudioWrite(folder / "clicks.wav", clicks);
  run = GraviqRun(fnArgs({"render", "clicks.wav", "clicks-out.wav", "--align"}), folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const long nAdvance = std::lround(fDelay);
  const std::string szAligned = nAdvance > 0 ? "aligned: the output moved " + std::to_string(nAdvance) +
                                                   (nAdvance == 1 ? " sample earlier\n" : " samples earlier\n")
                                             : std::string("the output lines up with the input\n");
  EXPECT_NE(run.szOut.find(szAligned), std::string::npos) << run.szOut;
  const SAudio output = AudioRead(folder / "clicks-out.wav");
  ASSERT_EQ(output.Frames(), nFrames);
  for (int c = 0; c < 2; ++c) {
    const std::vector<float> vfOut = output.Channel(c);
    const size_t nFirst = _PeakFrame(vfOut, 900, 1100), nSecond = _PeakFrame(vfOut, nLast - 100, nFrames);
    EXPECT_LE(std::labs(static_cast<long>(nFirst) - 1000), 1) << "channel " << c;
    EXPECT_LE(std::labs(static_cast<long>(nSecond) - static_cast<long>(nLast)), 1) << "channel " << c;
    EXPECT_NEAR(vfOut[nSecond], vfOut[nFirst], 1e-3) << "channel " << c << ": the last click is cut off";
  }
}

INSTANTIATE_TEST_SUITE_P(Oversampling, RenderAlign,
                         ::testing::Values(SAlignCase{"OS x1", "Off"}, SAlignCase{"OS x1", "On"},
                                           SAlignCase{"OS x2", "Off"}, SAlignCase{"OS x2", "On"},
                                           SAlignCase{"OS x4", "Off"}, SAlignCase{"OS x4", "On"},
                                           SAlignCase{"OS x8", "Off"}, SAlignCase{"OS x8", "On"}),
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
