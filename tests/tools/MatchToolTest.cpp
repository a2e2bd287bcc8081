// SPDX-License-Identifier: GPL-3.0-or-later
// graviq match: a recording rendered through a known setting, matched back
// to the original, gets the opposite setting, so that the matched render
// has the original's spectrum again; silent or short recordings are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

constexpr int kRate = 48000;

// White noise from a fixed generator, the same on both channels but for
// its sign on the right (so the mid channel is not the left alone).
SAudio _Noise(double a_fSeconds, float a_fAmplitude) {
  SAudio audio{2, kRate, {}};
  uint32_t nState = 12345;
  const size_t nFrames = static_cast<size_t>(a_fSeconds * kRate);
  for (size_t i = 0; i < nFrames; ++i) {
    nState = nState * 1664525u + 1013904223u;
    const float fSample = a_fAmplitude * (static_cast<float>(nState >> 8) / 8388608.0f - 1.0f);
    audio.vfSamples.push_back(fSample);
    audio.vfSamples.push_back(0.5f * fSample);
  }
  return audio;
}

// The levels of a band of frequencies in two recordings, in dB, compared.
double _LevelDifferenceDb(SAudio const& a_rA, SAudio const& a_rB, double a_fHz) {
  const std::vector<float> vfA = a_rA.Channel(0), vfB = a_rB.Channel(0);
  const size_t nCount = std::min(vfA.size(), vfB.size()) - kRate;
  return 20.0 * std::log10(GoertzelAmplitude(vfA, kRate / 2, nCount, a_fHz, kRate) /
                           GoertzelAmplitude(vfB, kRate / 2, nCount, a_fHz, kRate));
}

TEST(MatchTool, UndoesAKnownSetting) {
  CScratchFolder folder;
  AudioWrite(folder / "original.wav", _Noise(6.0, 0.25f));
  SRun run = GraviqRun({"render", "original.wav", "dull.wav", "-q", "-s", "4000 Hz=-6", "-s", "5000 Hz=-6", "-s",
                        "6300 Hz=-6", "-s", "125 Hz=+4"},
                       folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  run = GraviqRun({"match", "original.wav", "dull.wav", "-o", "match.txp"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_NE(run.szOut.find("RMS"), std::string::npos) << run.szOut;
  ASSERT_EQ(GraviqRun({"render", "dull.wav", "matched.wav", "-q", "-l", "match.txp"}, folder.Path()).nStatus, 0);

  const SAudio original = AudioRead(folder / "original.wav"), dull = AudioRead(folder / "dull.wav"),
               matched = AudioRead(folder / "matched.wav");
  // The balance between a reference frequency and the changed ones, as the
  // original had it; the dull render had it 6 and 4 dB off.
  const double fReferenceHz = 1000.0;
  for (double fHz : {125.0, 5000.0}) {
    const double fOriginal = _LevelDifferenceDb(original, original, fHz) - _LevelDifferenceDb(original, original, fReferenceHz);
    const double fDull = _LevelDifferenceDb(dull, original, fHz) - _LevelDifferenceDb(dull, original, fReferenceHz);
    const double fMatched = _LevelDifferenceDb(matched, original, fHz) - _LevelDifferenceDb(matched, original, fReferenceHz);
    EXPECT_GT(std::fabs(fDull - fOriginal), 3.0) << fHz << " Hz";
    EXPECT_NEAR(fMatched, fOriginal, 0.6) << fHz << " Hz";
  }

  // Half the amount, half the correction.
  run = GraviqRun({"match", "original.wav", "dull.wav", "-o", "half.txp", "--amount", "50", "-q"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  ASSERT_EQ(GraviqRun({"render", "dull.wav", "half.wav", "-q", "-l", "half.txp"}, folder.Path()).nStatus, 0);
  const SAudio half = AudioRead(folder / "half.wav");
  const double fDull = _LevelDifferenceDb(dull, original, 5000.0) - _LevelDifferenceDb(dull, original, fReferenceHz);
  const double fHalf = _LevelDifferenceDb(half, original, 5000.0) - _LevelDifferenceDb(half, original, fReferenceHz);
  EXPECT_NEAR(fHalf, fDull / 2.0, 0.6);
}

TEST(MatchTool, RefusesSilentAndShortRecordings) {
  CScratchFolder folder;
  AudioWrite(folder / "noise.wav", _Noise(2.0, 0.25f));
  AudioWrite(folder / "silent.wav", _Noise(2.0, 0.0f));
  AudioWrite(folder / "short.wav", _Noise(0.5, 0.25f));
  SRun run = GraviqRun({"match", "noise.wav", "silent.wav", "-o", "m.txp"}, folder.Path());
  EXPECT_EQ(run.nStatus, 1);
  EXPECT_NE(run.szErr.find("silent.wav: it is silent"), std::string::npos) << run.szErr;
  run = GraviqRun({"match", "short.wav", "noise.wav", "-o", "m.txp"}, folder.Path());
  EXPECT_EQ(run.nStatus, 1);
  EXPECT_NE(run.szErr.find("short.wav: it is too short"), std::string::npos) << run.szErr;
  run = GraviqRun({"match", "noise.wav", "noise.wav"}, folder.Path());
  EXPECT_EQ(run.nStatus, 2);
  EXPECT_FALSE(std::filesystem::exists(folder / "m.txp"));
}

}  // namespace
}  // namespace GraviqTest
