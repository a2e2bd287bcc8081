// SPDX-License-Identifier: GPL-3.0-or-later
// graviq render into integer files: samples are rounded to the nearest step,
// dithered with TPDF noise at 16 bits and fewer, and clipped at full scale
// with a count per channel. The files are read back with libsndfile.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

constexpr int kRate = 48000;

// The samples of an integer file at their own width (a 16-bit file gives -32768 .. 32767).
std::vector<int> _IntegersRead(std::string const& a_rszPath, int a_nBits) {
  SF_INFO info{};
  SNDFILE* pFile = sf_open(a_rszPath.c_str(), SFM_READ, &info);
  if (!pFile) {
    ADD_FAILURE() << "cannot read " << a_rszPath << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<int> vnSamples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_int(pFile, vnSamples.data(), info.frames);
  sf_close(pFile);
  for (int& rnSample : vnSamples) rnSample >>= 32 - a_nBits;
  return vnSamples;
}

void _IntegersWrite(std::string const& a_rszPath, int a_nFormat, int a_nBits, int a_nChannels,
                    std::vector<int> a_vnSamples) {
  SF_INFO info{};
  info.channels = a_nChannels;
  info.samplerate = kRate;
  info.format = a_nFormat;
  SNDFILE* pFile = sf_open(a_rszPath.c_str(), SFM_WRITE, &info);
  ASSERT_NE(pFile, nullptr) << sf_strerror(nullptr);
  for (int& rnSample : a_vnSamples) rnSample = static_cast<int>(static_cast<uint32_t>(rnSample) << (32 - a_nBits));
  sf_writef_int(pFile, a_vnSamples.data(), static_cast<sf_count_t>(a_vnSamples.size() / a_nChannels));
  sf_close(pFile);
}

std::vector<std::string> _With(std::vector<std::string> a_vszArgs, std::vector<std::string> const& a_rvszMore) {
  a_vszArgs.insert(a_vszArgs.end(), a_rvszMore.begin(), a_rvszMore.end());
  return a_vszArgs;
}

// Float samples given in steps of the output's least significant bit land on
// the nearest step: no bias towards minus infinity.
struct SRoundingCase {
  char const* szWhat;
  char const* szOutput;
  std::vector<std::string> vszOptions;
  int nBits;
};

std::ostream& operator<<(std::ostream& a_rStream, SRoundingCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class RoundToNearest : public ::testing::TestWithParam<SRoundingCase> {};

TEST_P(RoundToNearest, TheStepsOfTheTask) {
  SRoundingCase const& rCase = GetParam();
  CScratchFolder folder;
  const double aLsbIn[] = {0.7, 16.8, -0.7, -16.2, 0.5001, -0.4999, 3.0, -3.0};
  const int aExpected[] = {1, 17, -1, -16, 1, 0, 3, -3};
  SAudio input;
  input.nChannels = 2;
  input.nRate = kRate;
  const double fLsb = std::ldexp(1.0, 1 - rCase.nBits);
  for (int nRepeat = 0; nRepeat < 2000; ++nRepeat)
    for (double fSteps : aLsbIn) {
      input.vfSamples.push_back(static_cast<float>(fSteps * fLsb));
      input.vfSamples.push_back(static_cast<float>(-fSteps * fLsb));
    }
  AudioWrite(folder / "in.wav", input);

  const SRun run = GraviqRun(_With({"render", "in.wav", rCase.szOutput, "-q"}, rCase.vszOptions), folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const std::vector<int> vnOut = _IntegersRead(folder / rCase.szOutput, rCase.nBits);
  ASSERT_EQ(vnOut.size(), input.vfSamples.size());
  for (size_t i = 0; i < vnOut.size(); i += 2) {
    const int nExpected = aExpected[(i / 2) % std::size(aExpected)];
    ASSERT_EQ(vnOut[i], nExpected) << "frame " << i / 2;
    ASSERT_EQ(vnOut[i + 1], -nExpected) << "frame " << i / 2;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RoundToNearest,
    ::testing::Values(SRoundingCase{"16-bit WAV without dither", "out.wav", {"--encoding", "pcm16", "--dither", "none"}, 16},
                      SRoundingCase{"16-bit FLAC without dither", "out.flac", {"--encoding", "pcm16", "--dither=none"}, 16},
                      SRoundingCase{"24-bit WAV, never dithered", "out.wav", {"--encoding", "pcm24"}, 24},
                      SRoundingCase{"24-bit AIFF, never dithered", "out.aiff", {"--encoding", "pcm24", "--dither", "tpdf"}, 24},
                      SRoundingCase{"32-bit WAV, never dithered", "out.wav", {"--encoding", "pcm32"}, 32}),
    SCaseName());

// A bypassed or flat render gives back the input's integers bit for bit,
// full scale included, with dither off and with the default dither, which
// leaves samples already on a step alone; nothing is clipped.
struct SIdentityCase {
  char const* szWhat;
  char const* szFile;
  int nFormat;
  int nBits;
  std::vector<std::string> vszSettings;
  char const* szDither = "none";
  bool bFullScaleSine = false;  // else noise with both full-scale values first
};

std::ostream& operator<<(std::ostream& a_rStream, SIdentityCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class BitIdentical : public ::testing::TestWithParam<SIdentityCase> {};

TEST_P(BitIdentical, FlatOrBypassed) {
  SIdentityCase const& rCase = GetParam();
  CScratchFolder folder;
  const int nMax = (1 << (rCase.nBits - 1)) - 1;
  std::vector<int> vnInput;
  if (rCase.bFullScaleSine) {
    for (int i = 0; i < kRate; ++i) {
      const int nSample = static_cast<int>(std::lround(nMax * std::sin(2.0 * M_PI * 1000.0 * i / kRate)));
      vnInput.insert(vnInput.end(), {nSample, nSample});
    }
  } else {
    vnInput = {nMax, -nMax - 1, 0, 1, -1};
    uint32_t nNoise = 12345;
    while (vnInput.size() < 2 * static_cast<size_t>(kRate)) {
      nNoise = nNoise * 1664525u + 1013904223u;
      vnInput.push_back(static_cast<int>(nNoise >> (33 - rCase.nBits)) - (nMax + 1) / 2);
    }
  }
  _IntegersWrite(folder / rCase.szFile, rCase.nFormat, rCase.nBits, 2, vnInput);
  const std::string szOut = std::string("out.") + std::string(rCase.szFile).substr(3);
  const SRun run = GraviqRun(_With({"render", rCase.szFile, szOut, "--dither", rCase.szDither}, rCase.vszSettings),
                              folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_TRUE(_IntegersRead(folder / szOut, rCase.nBits) == vnInput);
  EXPECT_NE(run.szOut.find("clipped: none\n"), std::string::npos) << run.szOut;
}

INSTANTIATE_TEST_SUITE_P(
    Renders, BitIdentical,
    ::testing::Values(SIdentityCase{"flat 16-bit WAV", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, {}},
                      SIdentityCase{"bypassed 16-bit WAV with a boost", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16,
                                    {"-s", "1000 Hz=+6", "-s", "Bypass=On"}},
                      SIdentityCase{"flat 8-bit WAV", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8, {}},
                      SIdentityCase{"flat 16-bit FLAC", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16, {}},
                      SIdentityCase{"flat 24-bit WAV", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24, {}},
                      SIdentityCase{"bypassed 24-bit AIFF at 4x", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 24,
                                    {"-s", "Oversamp=OS x4", "-s", "63 Hz=-6", "-s", "Bypass=On"}},
                      SIdentityCase{"flat 16-bit WAV, dithered", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, {}, "tpdf"},
                      SIdentityCase{"bypassed 16-bit WAV with a boost, dithered", "in.wav",
                                    SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, {"-s", "1000 Hz=+6", "-s", "Bypass=On"}, "tpdf"},
                      SIdentityCase{"flat 8-bit WAV, dithered", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8, {}, "tpdf"},
                      SIdentityCase{"flat full-scale sine in 16 bits, dithered", "in.wav",
                                    SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, {}, "tpdf", true}),
    SCaseName());

// A sine at -100 dBFS is a third of a 16-bit step: rounding alone turns it
// into silence or a square wave full of harmonics. With TPDF dither the tone
// survives at its level in a flat noise floor, and the noise is the same on
// every run.
TEST(Dither, KeepsAQuietToneWithoutHarmonics) {
  CScratchFolder folder;
  const double fHz = 1000.0, fAmplitude = std::pow(10.0, -100.0 / 20.0);
  const SAudio input = Sine(fHz, fAmplitude, kRate, 4.0, 1);
  AudioWrite(folder / "in.wav", input);
  for (char const* szOut : {"a.wav", "b.wav"}) {
    const SRun run = GraviqRun({"render", "in.wav", szOut, "-q", "--encoding", "pcm16"}, folder.Path());
    ASSERT_EQ(run.nStatus, 0) << run.szErr;
  }
  EXPECT_EQ(FileText(folder / "a.wav"), FileText(folder / "b.wav")) << "the dither noise differs between runs";

  const SAudio output = AudioRead(folder / "a.wav");
  ASSERT_EQ(output.Frames(), input.Frames());
  const std::vector<float> vfOut = output.Channel(0);
  const size_t nCount = vfOut.size();
  const double fTone = GoertzelAmplitude(vfOut, 0, nCount, fHz, kRate);
  EXPECT_NEAR(20.0 * std::log10(fTone / fAmplitude), 0.0, 0.5);

  // The noise floor: the same measurement at frequencies between the harmonics.
  double fNoisePower = 0.0;
  int nNoiseBins = 0;
  for (double fOff = 1250.0; fOff < 12000.0; fOff += 500.0, ++nNoiseBins) {
    const double fNoise = GoertzelAmplitude(vfOut, 0, nCount, fOff, kRate);
    fNoisePower += fNoise * fNoise;
  }
  const double fNoise = std::sqrt(fNoisePower / nNoiseBins);
  EXPECT_GT(fTone, 10.0 * fNoise);
  for (int nHarmonic = 2; nHarmonic <= 9; ++nHarmonic)
    EXPECT_LT(GoertzelAmplitude(vfOut, 0, nCount, nHarmonic * fHz, kRate), 4.0 * fNoise) << "harmonic " << nHarmonic;
}

TEST(Dither, NoneKeepsTheErrorWithinHalfAStep) {
  CScratchFolder folder;
  const SAudio input = Sine(997.0, std::pow(10.0, -60.0 / 20.0), kRate, 1.0, 2);
  AudioWrite(folder / "in.wav", input);
  const SRun run = GraviqRun({"render", "in.wav", "out.wav", "-q", "--encoding", "pcm16", "--dither", "none"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const std::vector<int> vnOut = _IntegersRead(folder / "out.wav", 16);
  ASSERT_EQ(vnOut.size(), input.vfSamples.size());
  for (size_t i = 0; i < vnOut.size(); ++i)
    ASSERT_LE(std::fabs(vnOut[i] - 32768.0 * input.vfSamples[i]), 0.5) << "sample " << i;
}

// Samples beyond full scale: clipped and counted per channel in an integer
// output, counted and kept in a float one; the overload line stays. A NaN
// and an infinity, passed through by a plug-in that copies its input, are
// counted apart from them, in the input and in the output, written as 0 and
// warned about.
struct SClipCase {
  char const* szWhat;
  char const* szEncoding;
  char const* szLine;
  bool bNonFinite = false;
};

std::ostream& operator<<(std::ostream& a_rStream, SClipCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class ClipCount : public ::testing::TestWithParam<SClipCase> {};

TEST_P(ClipCount, PerChannel) {
  SClipCase const& rCase = GetParam();
  CScratchFolder folder;
  SAudio input = Sine(440.0, 0.5, kRate, 0.5, 2);
  for (size_t nFrame : {1000u, 2000u, 3000u}) input.vfSamples[2 * nFrame] = 1.5f;
  for (size_t nFrame : {1500u, 2500u, 3500u, 4500u, 5500u}) input.vfSamples[2 * nFrame + 1] = -1.25f;
  std::vector<std::string> vszArgs = {"render", "in.wav", "out.wav", "--encoding", rCase.szEncoding};
  if (rCase.bNonFinite) {
    input.vfSamples[2 * 10000] = std::numeric_limits<float>::quiet_NaN();
    input.vfSamples[2 * 20000 + 1] = std::numeric_limits<float>::infinity();
    vszArgs.insert(vszArgs.end(), {"--plugin", GRAVIQ_FAKE_COPY});
  }
  AudioWrite(folder / "in.wav", input);
  const SRun run = GraviqRun(vszArgs, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_NE(run.szOut.find(std::string(rCase.szLine) + "\n"), std::string::npos) << run.szOut;
  EXPECT_NE(run.szOut.find("overload: yes"), std::string::npos) << run.szOut;
  if (rCase.bNonFinite) {
    char const szPlaces[] = "2 samples (left 1, right 1), the first at 0.208 s (frame 10000, left)";
    EXPECT_NE(run.szOut.find("output peak 3.52 dBFS\n"), std::string::npos) << run.szOut;
    EXPECT_NE(run.szOut.find(std::string("non-finite input: ") + szPlaces), std::string::npos) << run.szOut;
    EXPECT_NE(run.szOut.find(std::string("non-finite output: ") + szPlaces + ", written as 0\n"), std::string::npos)
        << run.szOut;
    EXPECT_NE(run.szErr.find("graviq: warning: in.wav holds non-finite samples"), std::string::npos) << run.szErr;
    const SAudio output = AudioRead(folder / "out.wav");
    ASSERT_EQ(output.vfSamples.size(), input.vfSamples.size());
    EXPECT_EQ(output.vfSamples[2 * 10000], 0.0f);
    EXPECT_EQ(output.vfSamples[2 * 20000 + 1], 0.0f);
  } else {
    EXPECT_EQ(run.szOut.find("non-finite"), std::string::npos) << run.szOut;
    EXPECT_EQ(run.szErr, "");
  }
  if (std::string(rCase.szEncoding) == "pcm16") {
    const std::vector<int> vnOut = _IntegersRead(folder / "out.wav", 16);
    ASSERT_EQ(vnOut.size(), input.vfSamples.size());
    EXPECT_EQ(vnOut[2 * 1000], 32767);
    EXPECT_EQ(vnOut[2 * 1500 + 1], -32768);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ClipCount,
    ::testing::Values(SClipCase{"16 bits", "pcm16", "clipped: 8 samples (left 3, right 5)"},
                      SClipCase{"24 bits", "pcm24", "clipped: 8 samples (left 3, right 5)"},
                      SClipCase{"float", "float",
                                "above full scale: 8 samples (left 3, right 5), kept: the output encoding is not integer"},
                      SClipCase{"16 bits with a NaN and an infinity", "pcm16", "clipped: 8 samples (left 3, right 5)", true},
                      SClipCase{"float with a NaN and an infinity", "float",
                                "above full scale: 8 samples (left 3, right 5), kept: the output encoding is not integer",
                                true}),
    SCaseName());

// Neither at half scale nor for a float sine whose peaks lie between the
// last two 16-bit steps, which the dither must not push over.
TEST(ClipCount, NoneWhenTheOutputStaysWithinFullScale) {
  const std::pair<double, char const*> aCases[] = {{0.5, "pcm24"}, {32767.4 / 32768.0, "pcm16"}};
  for (auto const& [fAmplitude, szEncoding] : aCases) {
    CScratchFolder folder;
    AudioWrite(folder / "in.wav", Sine(440.0, fAmplitude, kRate, 0.5, 1));
    const SRun run = GraviqRun({"render", "in.wav", "out.wav", "--encoding", szEncoding}, folder.Path());
    ASSERT_EQ(run.nStatus, 0) << run.szErr;
    EXPECT_NE(run.szOut.find("clipped: none\n"), std::string::npos) << szEncoding << ": " << run.szOut;
  }
}

}  // namespace
}  // namespace GraviqTest
