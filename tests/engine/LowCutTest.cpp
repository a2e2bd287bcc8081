#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EngineTestUtil.h"
#include "engine/LowCutFilter.h"

namespace {

using namespace MavixTest;

// At 96 kHz x 8 the corner sits 1/25600 of the rate up; the filter must still
// be a clean 30 Hz high-pass with Q 0.71.
TEST(LowCut, CleanAtEightTimesNinetySixKilohertz) {
  const double fRate = 768000.0;
  struct STone {
    double fHz, fWantDb, fToleranceDb;
  };
  // Q 0.71 puts the corner 2.97 dB down.
  for (const STone& t : {STone{1000.0, 0.0, 0.01}, STone{30.0, 20.0 * std::log10(0.71), 0.1}}) {
    Mavix::CLowCutFilter filter;
    filter.Design(fRate);
    std::vector<float> vf = Sine(t.fHz / fRate, size_t(fRate * 1.5));
    for (size_t i = 0; i < vf.size(); i += 4096)
      filter.Process(vf.data() + i, int(std::min<size_t>(4096, vf.size() - i)));
    double fResidual = 0.0;
    const double fAmplitude = ToneAmplitude(vf, size_t(fRate), t.fHz / fRate, &fResidual);
    EXPECT_NEAR(Db(fAmplitude / 0.5), t.fWantDb, t.fToleranceDb) << t.fHz << " Hz";
    EXPECT_LT(Db(fResidual * std::sqrt(2.0) / fAmplitude), -100.0) << t.fHz << " Hz";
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
  EXPECT_EQ(got.m_b0, want.m_b0);
  EXPECT_EQ(got.m_a1, want.m_a1);
  EXPECT_EQ(got.m_a2, want.m_a2);
  // The low cut runs: a constant dies away.
  std::vector<float> out = RunStereo(dsp, std::vector<float>(48000, 0.5f), 512);
  EXPECT_LT(std::fabs(out.back()), 1e-3f);
}

}  // namespace
