// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "EngineTestUtil.h"
#include "platform/dsp/Butterworth.h"

namespace {

using MavixTest::Db;

struct SDesign {
  int nOrder;
  double fRate;
  double fCorner;
};

// The anti-alias designs in use, plus an odd order and a low corner.
const SDesign k_aDesigns[] = {
    {4, 44100.0, 19845.0},   {4, 352800.0, 19845.0},   {32, 44100.0, 21829.5},
    {32, 352800.0, 21829.5}, {32, 768000.0, 47520.0},  {5, 48000.0, 1000.0},
};

// A digital Butterworth low-pass made by the bilinear transform has exactly
// this magnitude once both frequencies are prewarped.
double _AnalyticMagnitude(const SDesign& a_d, double a_f) {
  const double r = std::tan(std::numbers::pi * a_f / a_d.fRate) / std::tan(std::numbers::pi * a_d.fCorner / a_d.fRate);
  return 1.0 / std::sqrt(1.0 + std::pow(r, 2.0 * a_d.nOrder));
}

std::vector<double> _Frequencies(const SDesign& a_d) {
  std::vector<double> vf;
  for (int i = 0; i < 60; ++i) vf.push_back(a_d.fRate * 0.499 * i / 59.0);
  vf.push_back(a_d.fCorner);
  return vf;
}

bool _Close(double a_fGot, double a_fWant) {
  if (a_fWant < 1e-12) return a_fGot < 1e-10;
  return std::fabs(a_fGot / a_fWant - 1.0) < 1e-7;
}

class ButterworthDesign : public ::testing::TestWithParam<SDesign> {
 protected:
  Dsp::Butterworth::LowPass<32> _filter;
};

TEST_P(ButterworthDesign, MagnitudeFollowsThePrewarpedButterworthLaw) {
  const SDesign d = GetParam();
  _filter.setup(d.nOrder, d.fRate, d.fCorner);
  EXPECT_EQ(_filter.getNumStages(), (d.nOrder + 1) / 2);
  EXPECT_NEAR(std::abs(_filter.response(0.0)), 1.0, 1e-12);
  EXPECT_NEAR(Db(std::abs(_filter.response(d.fCorner / d.fRate))), -3.0103, 1e-4);
  for (double f : _Frequencies(d)) {
    const double fGot = std::abs(_filter.response(f / d.fRate));
    EXPECT_PRED2(_Close, fGot, _AnalyticMagnitude(d, f)) << "at " << f << " Hz";
  }
}

TEST_P(ButterworthDesign, MagnitudeMatchesScipy) {
  const SDesign d = GetParam();
  _filter.setup(d.nOrder, d.fRate, d.fCorner);
  const std::vector<double> vf = _Frequencies(d);
  std::ostringstream args;
  args.precision(17);
  args << "butter " << d.nOrder << ' ' << d.fRate << ' ' << d.fCorner;
  for (double f : vf) args << ' ' << f;
  const std::vector<double> vfScipy = MavixTest::ScipyReference(args.str());
  if (vfScipy.size() != vf.size()) GTEST_SKIP() << "SciPy reference unavailable";
  for (size_t i = 0; i < vf.size(); ++i)
    EXPECT_PRED2(_Close, std::abs(_filter.response(vf[i] / d.fRate)), vfScipy[i]) << "at " << vf[i] << " Hz";
}

TEST_P(ButterworthDesign, RunningTheCascadeGivesTheDesignedGain) {
  const SDesign d = GetParam();
  _filter.setup(d.nOrder, d.fRate, d.fCorner);
  // A constant settles to itself.
  std::vector<float> vf(size_t(d.fRate * 0.2), 0.25f);
  _filter.process(int(vf.size()), vf.data());
  EXPECT_NEAR(vf.back(), 0.25f, 1e-6);
  // A tone at the corner and one in the passband come out as the response says.
  for (double f : {d.fCorner, d.fCorner * 0.5}) {
    _filter.reset();
    std::vector<float> tone = MavixTest::Sine(f / d.fRate, size_t(d.fRate * 1.0));
    _filter.process(int(tone.size()), tone.data());
    const double fAmplitude = MavixTest::ToneAmplitude(tone, tone.size() / 2, f / d.fRate) / 0.5;
    EXPECT_NEAR(fAmplitude, std::abs(_filter.response(f / d.fRate)), 1e-5) << "at " << f << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, ButterworthDesign, ::testing::ValuesIn(k_aDesigns));

// The +-1e-8 term enters the first section only, flips sign before each
// sample starting with the negative one, carries across calls and survives a
// reset of the states.
TEST(ButterworthCascade, AlternatingTermAtTheFirstSection) {
  Dsp::Butterworth::LowPass<4> filter;
  filter.setup(4, 88200.0, 19845.0);
  float x = 0.0f;
  filter.process(1, &x);
  EXPECT_EQ(filter.state(0).s1, -1e-8);
  const double fW0 = filter.state(0).s1;
  EXPECT_EQ(filter.state(1).s1, filter[0].b0 * fW0);
  filter.reset();
  EXPECT_EQ(filter.state(0).s1, 0.0);
  x = 0.0f;
  filter.process(1, &x);
  EXPECT_EQ(filter.state(0).s1, 1e-8);
}

}  // namespace
