// SPDX-License-Identifier: GPL-3.0-or-later
// The batch designs against the bands' own, one at a time: for every band,
// a dense set of gains, both Scales and the rates the bands run at, the
// coefficients must be the same bits on every vector path the processor has,
// and a batch reports a change exactly when one of its designs changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/EqualiserEngine.h"
#include "engine/chain/ChainKernel.h"
#include "engine/stages/BandDesigns.h"
#include "engine/stages/BandFilter.h"
#include "engine/stages/Oversampler.h"

namespace {

using Mavix::BAND_COUNT;
using Mavix::CBandDesigns;
using Mavix::CBandFilter;
using Mavix::Chain::eKernelPath;

// 0, 1, unity, every table step of both Scales and the floats either side of
// it, and random values.
std::vector<float> _Gains() {
  std::vector<float> v = {0.0f, 1.0f, 0.5f, std::nextafter(0.0f, 1.0f), std::nextafter(1.0f, 0.0f)};
  for (int nSteps : {24, 12}) {
    for (int k = 0; k <= nSteps; ++k) {
      const float f = static_cast<float>(k) / static_cast<float>(nSteps);
      v.push_back(f);
      if (k > 0) v.push_back(std::nextafter(f, 0.0f));
      if (k < nSteps) v.push_back(std::nextafter(f, 1.0f));
    }
  }
  std::mt19937 random(26);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 200; ++i) v.push_back(unit(random));
  return v;
}

// The host rates at 1x to 8x, and rates at which the upper bands sit above
// the Nyquist frequency.
std::vector<double> _Rates() {
  std::vector<double> v;
  for (float fHost : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
    for (int nFactor : {1, 2, 4, 8}) v.push_back(Mavix::OversampledRate(fHost, nFactor));
  }
  // Back from them, a band's centre is known at a rate it had no design at.
  for (double fRate : {32000.0, 22050.0, 44100.0}) v.push_back(fRate);
  return v;
}

bool _Same(const Dsp::Biquad& a_a, const Dsp::Biquad& a_b) {
  const double afA[] = {a_a.b0, a_a.b1, a_a.b2, a_a.a1, a_a.a2};
  const double afB[] = {a_b.b0, a_b.b1, a_b.b2, a_b.a1, a_b.a2};
  return std::memcmp(afA, afB, sizeof(afA)) == 0;
}

class BandDesignsOnPath : public testing::TestWithParam<eKernelPath> {
 protected:
  void SetUp() override {
    if (!Mavix::Chain::PathAvailable(GetParam()))
      GTEST_SKIP() << Mavix::Chain::PathName(GetParam()) << " is not available on this processor";
    Mavix::BandDesignsPathForce(GetParam());
    for (int b = 0; b < BAND_COUNT; ++b) {
      _aReference[b] = CBandFilter(b);
      for (CBandFilter& band : _aBatch[b]) band = CBandFilter(b);
    }
  }
  void TearDown() override { Mavix::BandDesignsPathForceClear(); }

  // A rate or Scale is designed as the engine designs it, band by band.
  void DesignsTake(double a_fRate, bool a_bWide) {
    for (int b = 0; b < BAND_COUNT; ++b) {
      CBandFilter::SDesign design = _aReference[b].Design();
      design.fRate = a_fRate;
      design.bWideRange = a_bWide;
      _aReference[b].DesignSet(design, true);
      for (CBandFilter& band : _aBatch[b]) band.DesignSet(design, true);
    }
  }

  // One batch of the bands in a_nMoved at a_pfGains; empty when it agrees
  // with the bands' own designs.
  std::string Batch(uint32_t a_nMoved, const float* a_pfGains) {
    bool bExpected = false;
    for (int b = 0; b < BAND_COUNT; ++b) {
      if (!(a_nMoved >> b & 1u)) continue;
      _designs.Moved(b);
      CBandFilter::SDesign design = _aReference[b].Design();
      design.fGain = a_pfGains[b];
      bExpected = _aReference[b].DesignSet(design, false) || bExpected;
    }
    const bool bChanged = _designs.Run(_aBatch, a_pfGains);
    std::ostringstream os;
    if (bChanged != bExpected) os << "the batch reports " << (bChanged ? "a change" : "no change") << "; ";
    for (int b = 0; b < BAND_COUNT; ++b) {
      for (int ch = 0; ch < CBandDesigns::CHANNELS; ++ch) {
        const CBandFilter& band = _aBatch[b][ch];
        if (!_Same(band.Coefficients(), _aReference[b].Coefficients()) || !(band.Design() == _aReference[b].Design())) {
          os.precision(17);
          os << "band " << b << " channel " << ch << " at gain " << _aReference[b].Design().fGain << ", rate "
             << _aReference[b].Design().fRate << ", wide " << _aReference[b].Design().bWideRange << ": b0 "
             << band.Coefficients().b0 << " against " << _aReference[b].Coefficients().b0;
          return os.str();
        }
      }
    }
    return os.str();
  }

  CBandFilter _aReference[BAND_COUNT];
  CBandFilter _aBatch[BAND_COUNT][CBandDesigns::CHANNELS];
  CBandDesigns _designs;
};

TEST_P(BandDesignsOnPath, AreTheBitsOfTheBandsOwnDesigns) {
  const std::vector<float> vfGains = _Gains();
  const size_t nGains = vfGains.size();
  float afGains[BAND_COUNT];
  for (double fRate : _Rates()) {
    for (bool bWide : {false, true}) {
      DesignsTake(fRate, bWide);
      // Every band through every gain, all bands moving; then a part of the
      // bands at a time, so that batches of every length run (and bands that
      // moved back to the gain they had).
      for (int nPass = 0; nPass < 2; ++nPass) {
        for (size_t o = 0; o < nGains; ++o) {
          uint32_t nMoved = ~uint32_t{0};
          if (nPass == 1) nMoved = (uint32_t{0x9E3779B9} * uint32_t(o + 1)) >> (o % 32);
          for (int b = 0; b < BAND_COUNT; ++b) afGains[b] = vfGains[(o + size_t(b) * 7) % nGains];
          const std::string sz = Batch(nMoved, afGains);
          ASSERT_EQ(sz, "") << "pass " << nPass << ", offset " << o;
        }
      }
      // The same gains again change nothing.
      ASSERT_EQ(Batch(~uint32_t{0}, afGains), "");
      EXPECT_FALSE(_designs.Run(_aBatch, afGains));
    }
  }
}

// Above the Nyquist frequency a band passes unchanged, whatever its gain.
TEST_P(BandDesignsOnPath, KeepTheBandsAboveNyquistFlat) {
  DesignsTake(32000.0, true);
  float afGains[BAND_COUNT];
  for (int b = 0; b < BAND_COUNT; ++b) afGains[b] = b % 2 == 0 ? 1.0f : 0.0f;
  ASSERT_EQ(Batch(~uint32_t{0}, afGains), "");
  Dsp::Biquad identity;
  identity.setIdentity();
  EXPECT_TRUE(_Same(_aBatch[BAND_COUNT - 1][0].Coefficients(), identity));
  EXPECT_FALSE(_Same(_aBatch[0][0].Coefficients(), identity));
}

// The engine designs the bands that moved when the block starts, from their
// designs as they are then: a new Scale or rate set after the gains counts.
TEST_P(BandDesignsOnPath, InTheEngineTakeWhatChangedAfterTheGains) {
  Mavix::Chain::PathForce(GetParam());
  Mavix::CEqualiserEngine engine;
  engine.SampleRateSet(48000.0f);
  engine.BlockSizeSet(64);
  std::vector<float> left(64, 0.25f), right(64, -0.25f);
  float* apf[2] = {left.data(), right.data()};
  engine.Process(apf, 2, 64);
  const int anFactors[] = {2, 4, 1};
  for (int nBlock = 0; nBlock < 3; ++nBlock) {
    const int nFactor = anFactors[nBlock];
    for (int b = 0; b < BAND_COUNT; ++b) engine.BandGainSet(b, b % 3 == 0 ? 0.9f : 0.2f);
    engine.ScaleSet(nBlock % 2 == 0);
    engine.OversamplingSet(nFactor);
    engine.Process(apf, 2, 64);
    for (int b = 0; b < BAND_COUNT; ++b) {
      CBandFilter band(b);
      band.DesignSet({Mavix::OversampledRate(48000.0f, nFactor), engine.BandGain(b), nBlock % 2 == 0}, true);
      for (int ch = 0; ch < CBandDesigns::CHANNELS; ++ch)
        ASSERT_TRUE(_Same(engine.Band(b, ch).Coefficients(), band.Coefficients())) << "band " << b << ", block " << nBlock;
    }
  }
  Mavix::Chain::PathForceClear();
}

INSTANTIATE_TEST_SUITE_P(Paths, BandDesignsOnPath,
                         testing::Values(eKernelPath::Reference, eKernelPath::Sse2, eKernelPath::Avx2,
                                         eKernelPath::Avx512),
                         [](const testing::TestParamInfo<eKernelPath>& a_rInfo) {
                           return std::string(Mavix::Chain::PathName(a_rInfo.param));
                         });

}  // namespace
