// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>

#include "EngineTestUtil.h"

namespace {

using namespace MavixTest;

struct SOversampling {
  int nIndex;  // 1, 2, 3 for x2, x4, x8
  bool bHighQuality;
};

class Oversampling : public ::testing::TestWithParam<SOversampling> {
 protected:
  static Mavix::CPluginDSP* _Make(Mavix::CPluginDSP& a_rDsp, const SOversampling& a_p) {
    a_rDsp.SampleRateSet(44100.0f);
    a_rDsp.MaxBlockSizeSet(512);
    a_rDsp.ParamStore(Mavix::TAG_OVERSAMPLING, float(a_p.nIndex), false);
    a_rDsp.ParamStore(Mavix::TAG_HIGH_QUALITY, a_p.bHighQuality ? 1.0f : 0.0f, true);
    return &a_rDsp;
  }
};

// With the bands flat, what comes out is the path's own gain: images of the
// zero-stuffing that the low-passes leave fold back on decimation. SciPy's
// Butterworth design predicts it independently.
TEST_P(Oversampling, ConstantAndToneGainsMatchThePrediction) {
  const SOversampling p = GetParam();
  const int nFactor = 1 << p.nIndex;
  std::ostringstream args;
  args << "oversampling " << (p.bHighQuality ? 32 : 4) << ' ' << nFactor << " 44100 0 1000";
  const std::vector<double> vfWant = ScipyReference(args.str());
  if (vfWant.size() != 2) GTEST_SKIP() << "SciPy reference unavailable";

  Mavix::CPluginDSP dsp;
  std::vector<float> constant = RunStereo(*_Make(dsp, p), std::vector<float>(22050, 0.5f), 512);
  EXPECT_NEAR(constant.back() / 0.5, vfWant[0], 2e-6);
  EXPECT_EQ(dsp.Engine().Oversampler(0).Factor(), nFactor);

  Mavix::CPluginDSP dspTone;
  const double fCycles = 1000.0 / 44100.0;
  std::vector<float> tone = RunStereo(*_Make(dspTone, p), Sine(fCycles, 22050), 512);
  EXPECT_NEAR(Db(ToneAmplitude(tone, 11025, fCycles) / 0.5), Db(vfWant[1]), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Factors, Oversampling,
                         ::testing::Values(SOversampling{1, false}, SOversampling{2, false}, SOversampling{3, false},
                                           SOversampling{1, true}, SOversampling{2, true}, SOversampling{3, true}));

TEST(OversamplingPrediction, FoldBackAtFourAndEightTimes) {
  // The figures the order-4 filters are known for.
  const std::vector<double> v4 = ScipyReference("oversampling 4 4 44100 0 1000");
  const std::vector<double> v8 = ScipyReference("oversampling 4 8 44100 0 1000");
  if (v4.size() != 2 || v8.size() != 2) GTEST_SKIP() << "SciPy reference unavailable";
  EXPECT_NEAR(v4[0], 0.99973, 1e-5);
  EXPECT_NEAR(v8[0], 0.99838, 1e-5);
  EXPECT_NEAR(Db(v4[1]), -0.002, 0.001);
  EXPECT_NEAR(Db(v8[1]), -0.014, 0.001);
}

TEST(OversamplingDesign, NinetySixKilohertzTimesEightHighQuality) {
  Mavix::CPluginDSP dsp;
  dsp.SampleRateSet(96000.0f);
  dsp.ParamStore(Mavix::TAG_OVERSAMPLING, 1.0f, true);
  dsp.ParamStore(Mavix::TAG_HIGH_QUALITY, 1.0f, true);
  Settle(dsp, 1);
  const Dsp::Cascade& up = dsp.Engine().Oversampler(0).UpFilter(true);
  ASSERT_EQ(up.getNumStages(), 16);
  // Corner at 99 % of the host Nyquist frequency on an 8 x 96 kHz design.
  EXPECT_NEAR(Db(std::abs(up.response(0.99 * 48000.0 / 768000.0))), -3.0103, 1e-4);
  EXPECT_NEAR(std::abs(up.response(0.0)), 1.0, 1e-12);
}

}  // namespace
