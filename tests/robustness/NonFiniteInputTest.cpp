// SPDX-License-Identifier: GPL-3.0-or-later
// Bad numbers from outside: a NaN or infinite input sample, and sample rates
// no real host would announce, must never leave the plug-in putting out
// non-finite samples for finite input. Driven through the loaded module.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "HostIndices.h"
#include "PluginHost.h"
#include "Signals.h"

using MavixTest::AllFinite;
using MavixTest::CPluginHost;
using MavixTest::CSine;
using MavixTest::Rms;

namespace {

constexpr int k_nBlock = 512;
constexpr float k_fRate = 44100.0f;

struct SChain {
  int nOversamplingIndex;
  bool bHighQuality;
};

std::string ChainName(const testing::TestParamInfo<SChain>& a_rInfo) {
  return "x" + std::to_string(1 << a_rInfo.param.nOversamplingIndex) + (a_rInfo.param.bHighQuality ? "_HQ" : "");
}

constexpr SChain k_aChains[] = {{0, false}, {1, false}, {2, false}, {3, false},
                                {0, true},  {1, true},  {2, true},  {3, true}};

// The whole chain in use: a boosted band, the low cut, the chosen oversampling.
void ChainSet(AEffect* a_pEffect, const SChain& a_rChain) {
  namespace HostIndex = MavixTest::HostIndex;
  a_pEffect->setParameter(a_pEffect, HostIndex::BAND_1000_HZ, 1.0f);  // +6 dB
  a_pEffect->setParameter(a_pEffect, HostIndex::LOW_CUT, 1.0f);
  a_pEffect->setParameter(a_pEffect, HostIndex::HIGH_QUALITY, a_rChain.bHighQuality ? 1.0f : 0.0f);
  a_pEffect->setParameter(a_pEffect, HostIndex::OVERSAMPLING, static_cast<float>(a_rChain.nOversamplingIndex) / 3.0f);
}

class NonFiniteInput : public testing::TestWithParam<SChain> {};

}  // namespace

// After each spike the very next finite block comes out finite, and the
// plug-in is not left silent: the boosted band's gain is back a block later.
TEST_P(NonFiniteInput, TheBlockAfterASpikeIsFiniteAgain) {
  CPluginHost host;
  AEffect* e = host.Create();
  ASSERT_NE(e, nullptr);
  host.Prepare(e, k_fRate, k_nBlock);
  ChainSet(e, GetParam());
  CSine sineL(1000.0, k_fRate, 0.25), sineR(1000.0, k_fRate, 0.25);
  std::vector<float> l(k_nBlock), r(k_nBlock);
  for (int i = 0; i < 40; ++i) {  // past the parameter glide
    sineL.Fill(l);
    sineR.Fill(r);
    host.Process(e, l, r);
  }
  const double fExpectedRms = 2.0 * 0.25 / std::sqrt(2.0);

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
        host.Process(e, l, r);
        if (!bBothChannels) {
          EXPECT_TRUE(AllFinite(r)) << "the spike crossed into the other channel";
        }

        sineL.Fill(l);
        sineR.Fill(r);
        host.Process(e, l, r);
        ASSERT_TRUE(AllFinite(l) && AllFinite(r)) << "the first finite block after the spike";
        for (int i = 0; i < 2; ++i) {
          sineL.Fill(l);
          sineR.Fill(r);
          host.Process(e, l, r);
        }
        EXPECT_NEAR(20 * std::log10(Rms(l) / fExpectedRms), 0.0, 0.5);
        EXPECT_NEAR(20 * std::log10(Rms(r) / fExpectedRms), 0.0, 0.5);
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
    CPluginHost host;
    AEffect* e = host.Create();
    ASSERT_NE(e, nullptr);
    host.Prepare(e, fRate, k_nBlock);
    ChainSet(e, GetParam());
    for (int nBand = 0; nBand < 32; ++nBand) e->setParameter(e, nBand, nBand % 2 ? 0.9f : 0.2f);
    unsigned nSeed = 7;
    std::vector<float> l(k_nBlock), r(k_nBlock);
    bool bFinite = true;
    for (int nBlock = 0; nBlock < 40 && bFinite; ++nBlock) {
      for (int i = 0; i < k_nBlock; ++i) {
        nSeed = nSeed * 1664525u + 1013904223u;
        l[i] = r[i] = static_cast<float>(static_cast<int>(nSeed >> 8) % 20000 - 10000) / 12000.0f;
      }
      host.Process(e, l, r);
      bFinite = AllFinite(l) && AllFinite(r);
    }
    EXPECT_TRUE(bFinite);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryChain, NonFiniteInput, testing::ValuesIn(k_aChains), ChainName);
