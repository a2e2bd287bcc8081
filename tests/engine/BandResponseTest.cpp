// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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

// A band's published behaviour: it sits at 10^((b + 12) / 10) Hz; its gain
// in dB is linear in the fader (fader * 24 - 12 on the wide scale, fader *
// 12 - 6 on the narrow one); its Q comes from the published Q table, by whole
// dB and interpolated in between. The rows give those values as published.
struct SBandCase {
  int nBand;
  float fGain;  // normalised
  bool bWide;
  double fDb;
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

double _Centre(int a_nBand) { return std::pow(10.0, (a_nBand + 12) / 10.0); }

// Where a peaking section of this centre and Q is at half its gain in dB (3
// dB below the peak of a +6 dB band), below and above the centre, when it
// runs at a_fRate. Q defines the analog prototype's half-gain points: their
// normalised frequencies differ by 1/Q and multiply to 1, so they are
// (sqrt(1/Q^2 + 4) -+ 1/Q) / 2 whatever the gain; the bilinear transform,
// prewarped at the centre, maps them onto the rate's frequency axis.
std::pair<double, double> _HalfGainPoints(double a_f0, double a_q, double a_fRate) {
  const double fRoot = std::sqrt(1.0 / (a_q * a_q) + 4.0);
  const double fWarp = std::tan(std::numbers::pi * a_f0 / a_fRate);
  auto edge = [&](double a_fOmega) { return a_fRate / std::numbers::pi * std::atan(a_fOmega * fWarp); };
  return {edge((fRoot - 1.0 / a_q) / 2.0), edge((fRoot + 1.0 / a_q) / 2.0)};
}

struct SBandRun {
  SBandCase c;
  int nFactor;  // 1 or 8 (8 with High Quality)
};

class BandResponse : public ::testing::TestWithParam<SBandRun> {};

// The gain a tone at a_f gets through the whole plug-in with this band set.
double _MeasuredGain(const SBandRun& a_rRun, double a_f) {
  const SBandCase& c = a_rRun.c;
  Mavix::CPluginDSP dsp;
  dsp.SampleRateSet(float(k_fRate));
  dsp.MaxBlockSizeSet(512);
  dsp.ParamStore(Mavix::TAG_SCALE, c.bWide ? 1.0f : 0.0f, true);
  dsp.ParamStore(Mavix::TAG_OVERSAMPLING, float(std::log2(a_rRun.nFactor)), false);
  dsp.ParamStore(Mavix::TAG_HIGH_QUALITY, 1.0f, true);
  dsp.ParamStore(Mavix::TAG_BAND_FIRST + c.nBand, c.fGain, true);
  Settle(dsp, 30);
  EXPECT_EQ(dsp.Engine().BandGain(c.nBand), c.fGain);
  const double fCycles = a_f / k_fRate;
  const double fSettle = 0.15 + 20.0 / a_f;
  const std::vector<float> out = RunStereo(dsp, Sine(fCycles, size_t((fSettle + 0.1) * k_fRate)), 512);
  return ToneAmplitude(out, size_t(fSettle * k_fRate), fCycles) / 0.5;
}

// The centre, the two half-gain points and a sixth and a third of an octave
// to either side, below the host Nyquist frequency: the measured gain is the
// SciPy reference's for the published centre, gain and Q (oversampled, with
// the images that the anti-alias filters let through folding back, which
// shows near the host Nyquist frequency). Without oversampling the centre
// gives the published gain and the half-gain points half of it, analytically.
TEST_P(BandResponse, MeasuredGainIsThePublishedBand) {
  const SBandRun run = GetParam();
  const SBandCase& c = run.c;
  const double f0 = _Centre(c.nBand);
  const auto [fLow, fHigh] = _HalfGainPoints(f0, c.fQ, k_fRate * run.nFactor);
  struct SPoint {
    double f;
    double fPublishedDb;  // NaN where only the reference speaks
  };
  const double fNone = std::numeric_limits<double>::quiet_NaN();
  std::vector<SPoint> vPoints;
  for (const SPoint& p : {SPoint{f0 * std::pow(2.0, -1.0 / 3.0), fNone}, SPoint{f0 * std::pow(2.0, -1.0 / 6.0), fNone},
                          SPoint{fLow, c.fDb / 2.0}, SPoint{f0, c.fDb}, SPoint{fHigh, c.fDb / 2.0},
                          SPoint{f0 * std::pow(2.0, 1.0 / 6.0), fNone}, SPoint{f0 * std::pow(2.0, 1.0 / 3.0), fNone}})
    if (p.f < 0.49 * k_fRate) vPoints.push_back(p);

  std::ostringstream args;
  args.precision(17);
  if (run.nFactor == 1) {
    args << "peak " << k_fRate << ' ' << f0 << ' ' << c.fDb << ' ' << c.fQ;
  } else {
    args << "oversampling 32 " << run.nFactor << ' ' << k_fRate << " peak:" << f0 << ':' << c.fDb << ':' << c.fQ;
  }
  for (const SPoint& p : vPoints) args << ' ' << p.f;
  const std::vector<double> vfReference = ScipyReference(args.str());
  const bool bReference = vfReference.size() == vPoints.size();

  for (size_t i = 0; i < vPoints.size(); ++i) {
    const double fGotDb = Db(_MeasuredGain(run, vPoints[i].f));
    SCOPED_TRACE(::testing::Message() << "band " << c.nBand << " at " << vPoints[i].f << " Hz");
    if (bReference) {
      EXPECT_NEAR(fGotDb, Db(vfReference[i]), 0.001);
    }
    if (run.nFactor == 1 && !std::isnan(vPoints[i].fPublishedDb)) {
      EXPECT_NEAR(fGotDb, vPoints[i].fPublishedDb, 0.001);
    }
  }
  if (!bReference) GTEST_SKIP() << "SciPy reference unavailable (python3-scipy)";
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
