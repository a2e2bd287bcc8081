// SPDX-License-Identifier: GPL-3.0-or-later
// Bad numbers from outside: a NaN or infinite input sample, and sample rates
// no real host would announce, must never leave the plug-in putting out
// non-finite samples for finite input. The same body drives the loaded
// module through its record and every processing path of the engine built
// into this program, in lockstep, which must agree bit for bit throughout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "HostIndices.h"
#include "PathLockstep.h"
#include "PluginHost.h"
#include "Signals.h"

using MavixTest::AllFinite;
using MavixTest::CSine;
using MavixTest::Rms;

namespace {

constexpr int k_nBlock = 512;
constexpr float k_fRate = 44100.0f;

struct SChain {
  int nOversamplingIndex;
  bool bHighQuality;
};

// One instance and the way into it: the whole chain set up, then stereo
// blocks processed in place.
class CInstanceDriver {
 public:
  virtual ~CInstanceDriver() = default;
  // Every stage in use: every band off 0 dB (the 1000 Hz band at +6 dB), the
  // low cut, the chosen oversampling.
  virtual void ChainSet(const SChain& a_rChain) = 0;
  virtual void Process(std::vector<float>& a_rLeft, std::vector<float>& a_rRight) = 0;
  // What only the driver sees inside stays finite too.
  virtual void ExpectInsideFinite() const {}
};

float BandGain(int a_nBand) { return a_nBand == 18 ? 1.0f : a_nBand % 2 ? 0.9f : 0.2f; }

class CModuleDriver final : public CInstanceDriver {
 public:
  explicit CModuleDriver(float a_fRate) : _pEffect(_host.Create()) {
    if (!_pEffect) throw std::runtime_error("the module made no instance");
    _host.Prepare(_pEffect, a_fRate, k_nBlock);
  }
  void ChainSet(const SChain& a_rChain) override {
    namespace HostIndex = MavixTest::HostIndex;
    for (int nBand = 0; nBand < 32; ++nBand) _Set(HostIndex::Band(nBand), BandGain(nBand));
    _Set(HostIndex::LOW_CUT, 1.0f);
    _Set(HostIndex::HIGH_QUALITY, a_rChain.bHighQuality ? 1.0f : 0.0f);
    _Set(HostIndex::OVERSAMPLING, static_cast<float>(a_rChain.nOversamplingIndex) / 3.0f);
  }
  void Process(std::vector<float>& a_rLeft, std::vector<float>& a_rRight) override {
    _host.Process(_pEffect, a_rLeft, a_rRight);
  }

 private:
  void _Set(int a_nIndex, float a_fValue) { _pEffect->setParameter(_pEffect, a_nIndex, a_fValue); }

  MavixTest::CPluginHost _host;
  AEffect* _pEffect;
};

// The reference path and every vector path of this processor, each in an
// instance of its own; the output handed back is the reference's.
class CEnginePathsDriver final : public CInstanceDriver {
 public:
  explicit CEnginePathsDriver(float a_fRate) : _lockstep(a_fRate, k_nBlock) {}
  void ChainSet(const SChain& a_rChain) override {
    for (int nBand = 0; nBand < Mavix::BAND_COUNT; ++nBand) _lockstep.Store(Mavix::BandTag(nBand), BandGain(nBand));
    _lockstep.Store(Mavix::TAG_LOW_CUT, 1.0f);
    _lockstep.Store(Mavix::TAG_HIGH_QUALITY, a_rChain.bHighQuality ? 1.0f : 0.0f);
    _lockstep.Store(Mavix::TAG_OVERSAMPLING, static_cast<float>(a_rChain.nOversamplingIndex), false);
  }
  void Process(std::vector<float>& a_rLeft, std::vector<float>& a_rRight) override {
    const int nFrames = static_cast<int>(a_rLeft.size());
    EXPECT_EQ(_lockstep.Block(a_rLeft.data(), a_rRight.data(), nFrames), "");
    const std::vector<float>& rOutput = _lockstep.LastOutput();
    std::copy(rOutput.begin(), rOutput.begin() + nFrames, a_rLeft.begin());
    std::copy(rOutput.begin() + nFrames, rOutput.end(), a_rRight.begin());
  }
  void ExpectInsideFinite() const override {
    for (size_t i = 0; i < _lockstep.PathCount(); ++i)
      for (int ch = 0; ch < 2; ++ch) EXPECT_TRUE(std::isfinite(_lockstep.Dsp(i).Engine().MeterPeak(ch))) << ch;
  }

 private:
  MavixTest::CPathLockstep _lockstep;
};

struct SDriver {
  const char* szName;
  std::function<std::unique_ptr<CInstanceDriver>(float a_fRate)> fnCreate;
};

const SDriver k_aDrivers[] = {
    {"Module", [](float a_fRate) { return std::make_unique<CModuleDriver>(a_fRate); }},
    {"EnginePaths", [](float a_fRate) { return std::make_unique<CEnginePathsDriver>(a_fRate); }},
};

void PrintTo(const SDriver& a_rDriver, std::ostream* a_pStream) { *a_pStream << a_rDriver.szName; }
void PrintTo(const SChain& a_rChain, std::ostream* a_pStream) {
  *a_pStream << "x" << (1 << a_rChain.nOversamplingIndex) << (a_rChain.bHighQuality ? " HQ" : "");
}

constexpr SChain k_aChains[] = {{0, false}, {1, false}, {2, false}, {3, false},
                                {0, true},  {1, true},  {2, true},  {3, true}};

using SCase = std::tuple<SDriver, SChain>;

std::string CaseName(const testing::TestParamInfo<SCase>& a_rInfo) {
  const SChain& rChain = std::get<1>(a_rInfo.param);
  return std::string(std::get<0>(a_rInfo.param).szName) + "_x" + std::to_string(1 << rChain.nOversamplingIndex) +
         (rChain.bHighQuality ? "_HQ" : "");
}

class NonFiniteInput : public testing::TestWithParam<SCase> {
 protected:
  std::unique_ptr<CInstanceDriver> Create(float a_fRate) const { return std::get<0>(GetParam()).fnCreate(a_fRate); }
  const SChain& Chain() const { return std::get<1>(GetParam()); }
};

}  // namespace

// After each spike the very next finite block comes out finite, and the
// plug-in is not left silent: the level it had before is back a block later.
TEST_P(NonFiniteInput, TheBlockAfterASpikeIsFiniteAgain) {
  const std::unique_ptr<CInstanceDriver> pDriver = Create(k_fRate);
  pDriver->ChainSet(Chain());
  CSine sineL(1000.0, k_fRate, 0.25), sineR(1000.0, k_fRate, 0.25);
  std::vector<float> l(k_nBlock), r(k_nBlock);
  for (int i = 0; i < 40; ++i) {  // past the parameter glide
    sineL.Fill(l);
    sineR.Fill(r);
    pDriver->Process(l, r);
  }
  const double fLevel = Rms(l);
  ASSERT_GT(fLevel, 0.25 / std::sqrt(2.0)) << "the 1000 Hz band is not boosted";

  constexpr float k_afSpikes[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity()};
  for (float fSpike : k_afSpikes) {
    for (int nAt : {0, 137, k_nBlock - 1}) {
      for (bool bBothChannels : {false, true}) {
        SCOPED_TRACE(testing::Message() << "spike " << fSpike << " at " << nAt << (bBothChannels ? " in both" : " in left"));
        sineL.Fill(l);
        sineR.Fill(r);
        l[nAt] = fSpike;
        if (bBothChannels) r[nAt] = fSpike;
        pDriver->Process(l, r);
        if (!bBothChannels) {
          EXPECT_TRUE(AllFinite(r)) << "the spike crossed into the other channel";
        }

        sineL.Fill(l);
        sineR.Fill(r);
        pDriver->Process(l, r);
        ASSERT_TRUE(AllFinite(l) && AllFinite(r)) << "the first finite block after the spike";
        pDriver->ExpectInsideFinite();
        for (int i = 0; i < 2; ++i) {
          sineL.Fill(l);
          sineR.Fill(r);
          pDriver->Process(l, r);
        }
        EXPECT_NEAR(20 * std::log10(Rms(l) / fLevel), 0.0, 0.5);
        EXPECT_NEAR(20 * std::log10(Rms(r) / fLevel), 0.0, 0.5);
      }
    }
  }
}

// Rates from the absurd to the huge, and the low real ones whose Nyquist
// frequency lies below the top bands or the low cut's corner: whatever the
// designs make of them, finite input must give finite output, with every
// band moved off 0 dB and every stage of the chain in use.
TEST_P(NonFiniteInput, AnySampleRateKeepsFiniteOutput) {
  constexpr float k_afRates[] = {8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 1.0f,    30.0f,
                                 59.0f,   1.0e-30f, 1.0e-45f, 1.0e6f,   1.0e9f,   FLT_MAX};
  for (float fRate : k_afRates) {
    SCOPED_TRACE(testing::Message() << "rate " << fRate);
    const std::unique_ptr<CInstanceDriver> pDriver = Create(fRate);
    pDriver->ChainSet(Chain());
    unsigned nSeed = 7;
    std::vector<float> l(k_nBlock), r(k_nBlock);
    bool bFinite = true;
    for (int nBlock = 0; nBlock < 40 && bFinite; ++nBlock) {
      for (int i = 0; i < k_nBlock; ++i) {
        nSeed = nSeed * 1664525u + 1013904223u;
        l[i] = r[i] = static_cast<float>(static_cast<int>(nSeed >> 8) % 20000 - 10000) / 12000.0f;
      }
      pDriver->Process(l, r);
      bFinite = AllFinite(l) && AllFinite(r);
    }
    EXPECT_TRUE(bFinite);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryChain, NonFiniteInput,
                         testing::Combine(testing::ValuesIn(k_aDrivers), testing::ValuesIn(k_aChains)), CaseName);
