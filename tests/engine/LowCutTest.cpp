// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EngineTestUtil.h"
#include "engine/stages/LowCutFilter.h"

namespace {

using namespace MavixTest;

struct STone {
  double fHz, fWantDb, fToleranceDb;
};
// Q 0.71 puts the corner 2.97 dB down.
const STone k_aTones[] = {{1000.0, 0.0, 0.01}, {30.0, 20.0 * std::log10(0.71), 0.1}};

// Level of the tone and of everything else, relative to the input's amplitude.
void _ExpectClean(const std::vector<float>& a_vfOut, size_t a_nSettled, double a_fCycles, const STone& a_t) {
  double fResidual = 0.0;
  const double fAmplitude = ToneAmplitude(a_vfOut, a_nSettled, a_fCycles, &fResidual);
  EXPECT_NEAR(Db(fAmplitude / 0.5), a_t.fWantDb, a_t.fToleranceDb) << a_t.fHz << " Hz";
  EXPECT_LT(Db(fResidual * std::sqrt(2.0) / fAmplitude), -100.0) << a_t.fHz << " Hz";
}

// At 96 kHz x 8 the corner sits 1/25600 of the rate up; the filter must still
// be a clean 30 Hz high-pass with Q 0.71.
TEST(LowCut, CleanAtEightTimesNinetySixKilohertz) {
  const double fRate = 768000.0;
  for (const STone& t : k_aTones) {
    Mavix::CLowCutFilter filter;
    filter.Design(fRate);
    std::vector<float> vf = Sine(t.fHz / fRate, size_t(fRate * 1.5));
    for (size_t i = 0; i < vf.size(); i += 4096)
      filter.Process(vf.data() + i, int(std::min<size_t>(4096, vf.size() - i)));
    _ExpectClean(vf, size_t(fRate), t.fHz / fRate, t);
  }
}

TEST(LowCut, CleanThroughTheEngineAtEightTimesNinetySixKilohertz) {
  const double fRate = 96000.0;
  for (const STone& t : k_aTones) {
    Mavix::CPluginDSP dsp;
    dsp.SampleRateSet(float(fRate));
    dsp.MaxBlockSizeSet(1024);
    dsp.ParamStore(Mavix::TAG_OVERSAMPLING, 1.0f, true);
    dsp.ParamStore(Mavix::TAG_HIGH_QUALITY, 1.0f, true);
    dsp.ParamStore(Mavix::TAG_LOW_CUT, 1.0f, true);
    const std::vector<float> out = RunStereo(dsp, Sine(t.fHz / fRate, size_t(fRate * 0.6)), 1024);
    _ExpectClean(out, size_t(fRate * 0.4), t.fHz / fRate, t);
  }
}

TEST(LowCut, DesignedAtTheOversampledRateThroughTheEngine) {
  Mavix::CPluginDSP dsp;
  dsp.SampleRateSet(48000.0f);
  dsp.ParamStore(Mavix::TAG_OVERSAMPLING, 2.0f, false);
  dsp.ParamStore(Mavix::TAG_LOW_CUT, 1.0f, true);
  Settle(dsp, 1, 64);
  Mavix::CLowCutFilter want;
  want.Design(4 * 48000.0);
  const Mavix::CLowCutFilter& got = dsp.Engine().LowCut(1);
  EXPECT_EQ(got.Coefficients(), want.Coefficients());
  // The low cut runs: a constant dies away.
  std::vector<float> out = RunStereo(dsp, std::vector<float>(48000, 0.5f), 512);
  EXPECT_LT(std::fabs(out.back()), 1e-3f);
}

}  // namespace
