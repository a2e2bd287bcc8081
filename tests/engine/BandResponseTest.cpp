// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <sstream>

#include "EngineTestUtil.h"

namespace {

using namespace MavixTest;

// Sends sine tones through the whole plug-in with one band raised or lowered and compares the
// measured gain with that of a peaking filter. Each case runs at 1x, where a formula gives the
// expected gain, and at 8x, where a SciPy reference also models the anti-alias filters. A last
// test checks a single band filter at 0 dB on its own.
constexpr double k_fRate = 44100.0;

// The band, gain and scale are fed to the plug-in; the decibels and Q only serve to compute the
// expected result.
struct SBandCase {
  int nBand;
  float fGain;  // normalised
  bool bWide;
  double fDb;   // the gain and Q the tables give for it
  double fQ;
};

// The normalised gain spans -12 to 12 dB on the wide scale and -6 to 6 dB on the narrow one, with
// 0.5 as flat. An offset of 1/48 is thus 24/48 = 0.5 dB wide, but 0.25 dB narrow.
const SBandCase k_aCases[] = {
    {18, 1.0f, false, 6.0, 2.0},
    {18, 1.0f, true, 12.0, 3.0},
    {31, 0.0f, true, -12.0, 0.45},
    {0, 0.0f, false, -6.0, 2.0},
    {27, 0.75f, true, 6.0, 1.69},
    {29, 0.25f, false, -3.0, 0.81},
    {5, 0.5f + 1.0f / 48.0f, true, 0.5, 1.2},        // halfway between the 0 and 1 dB steps
    {10, 0.5f + 1.5f / 24.0f, true, 1.5, 1.25},      // halfway between 1.2 and 1.3
    {30, 0.5f + 1.0f / 48.0f, false, 0.25, 0.46},
};

// Magnitude of an Audio EQ Cookbook peaking section.
double _PeakingMagnitude(double a_f0, double a_fDb, double a_q, double a_fs, double a_f) {
  const double w0 = 2.0 * std::numbers::pi * a_f0 / a_fs;
  // Dividing by 40 makes A the square root of the linear gain, because the ratio at the centre
  // frequency is A * A.
  const double A = std::pow(10.0, a_fDb / 40.0), alpha = std::sin(w0) / (2.0 * a_q);
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * a_f / a_fs), z2 = z1 * z1;
  const std::complex<double> num = (1.0 + alpha * A) - 2.0 * std::cos(w0) * z1 + (1.0 - alpha * A) * z2;
  const std::complex<double> den = (1.0 + alpha / A) - 2.0 * std::cos(w0) * z1 + (1.0 - alpha / A) * z2;
  return std::abs(num / den);
}

struct SBandRun {
  SBandCase c;
  int nFactor;  // 1 or 8 (8 with High Quality)
};

class BandResponse : public ::testing::TestWithParam<SBandRun> {};

TEST_P(BandResponse, MeasuredGainIsThePeakingMagnitude) {
  const SBandRun run = GetParam();
  const SBandCase& c = run.c;
  // Ten bands make a decade: band 0 lies at about 15.8 Hz, band 18 at 1000 Hz and band 31 at about
  // 19953 Hz.
  const double f0 = std::pow(10.0, (c.nBand + 12) / 10.0);
  std::vector<double> vfFreq;
  for (double fOctaves : {-1.0 / 3.0, -1.0 / 6.0, 0.0, 1.0 / 6.0, 1.0 / 3.0}) {
    const double f = f0 * std::pow(2.0, fOctaves);
    // Drops tones too close to Nyquist; the limit is 21609 Hz, so band 31 keeps only its centre
    // and the two tones below.
    if (f < 0.49 * k_fRate) vfFreq.push_back(f);
  }
  // Oversampled, the images that the anti-alias filters let through pass the
  // band too and fold back; near the host Nyquist frequency that shows.
  std::vector<double> vfWant(vfFreq.size());
  if (run.nFactor == 1) {
    for (size_t i = 0; i < vfFreq.size(); ++i) vfWant[i] = _PeakingMagnitude(f0, c.fDb, c.fQ, k_fRate, vfFreq[i]);
  } else {
    std::ostringstream args;
    // 17 digits carry a double through text unchanged, so the reference computes with the very
    // same values.
    args.precision(17);
    args << "oversampling 32 " << run.nFactor << ' ' << k_fRate << " peak:" << f0 << ':' << c.fDb << ':' << c.fQ;
    for (double f : vfFreq) args << ' ' << f;
    vfWant = ScipyReference(args.str());
    if (vfWant.size() != vfFreq.size()) GTEST_SKIP() << "SciPy reference unavailable";
  }
  for (size_t i = 0; i < vfFreq.size(); ++i) {
    // A new instance for each tone, so no filter state is left over from the one before.
    Mavix::CPluginDSP dsp;
    dsp.SampleRateSet(float(k_fRate));
    dsp.MaxBlockSizeSet(512);
    dsp.ParamStore(Mavix::TAG_SCALE, c.bWide ? 1.0f : 0.0f, true);
    // The parameter is an index, the base 2 logarithm of the factor: 0 for 1x, 3 for 8x.
    dsp.ParamStore(Mavix::TAG_OVERSAMPLING, float(std::log2(run.nFactor)), false);
    dsp.ParamStore(Mavix::TAG_HIGH_QUALITY, 1.0f, true);
    dsp.ParamStore(Mavix::TAG_BAND_FIRST + c.nBand, c.fGain, true);
    Settle(dsp, 30);
    // The gain glides to its target, so measuring makes sense only once it has arrived exactly.
    ASSERT_EQ(dsp.Engine().BandGain(c.nBand), c.fGain);
    const double fCycles = vfFreq[i] / k_fRate;
    // Low bands ring longer, so the wait includes 20 periods of the tone: about 1.41 s at 15.8 Hz.
    // The last 0.1 s is measured.
    const double fSettle = 0.15 + 20.0 / vfFreq[i];
    const std::vector<float> out = RunStereo(dsp, Sine(fCycles, size_t((fSettle + 0.1) * k_fRate)), 512);
    const double fGot = ToneAmplitude(out, size_t(fSettle * k_fRate), fCycles) / 0.5;
    EXPECT_NEAR(Db(fGot), Db(vfWant[i]), 0.001) << "band " << c.nBand << " at " << vfFreq[i] << " Hz";
    // The exact comparison holds because f0 was multiplied by 2 to the power 0, which is 1. At the
    // centre the gain must equal the table's decibels whatever the Q.
    if (vfFreq[i] == f0 && run.nFactor == 1) {
      EXPECT_NEAR(Db(fGot), c.fDb, 0.001);
    }
  }
}

std::vector<SBandRun> _Runs() {
  std::vector<SBandRun> v;
  for (int nFactor : {1, 8})
    for (const SBandCase& c : k_aCases) v.push_back({c, nFactor});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Bands, BandResponse, ::testing::ValuesIn(_Runs()),
                         [](const auto& info) {
                           // The index keeps the names unique even if two cases share band, scale
                           // and factor.
                           return "band" + std::to_string(info.param.c.nBand) + (info.param.c.bWide ? "wide" : "narrow") +
                                  "_x" + std::to_string(info.param.nFactor) + "_" + std::to_string(info.index);
                         });

// A band at 0 dB does not touch its samples; one that runs gives the same
// result on both channels.
TEST(BandFilter, ZeroDecibelSectionPassesSamplesUntouched) {
  Mavix::CBandFilter band(12);
  // The denormal and the negative zero would reveal arithmetic or flushing. The bytes are compared
  // because -0.0 equals 0.0 as a float.
  std::vector<float> vf = {0.1f, -0.7f, 1e-40f, -0.0f, 3.0f};
  const std::vector<float> vfIn = vf;
  band.Process(vf.data(), int(vf.size()));
  EXPECT_EQ(0, std::memcmp(vf.data(), vfIn.data(), vf.size() * sizeof(float)));
  EXPECT_EQ(band.State().s1, 0.0);
}

}  // namespace
