// SPDX-License-Identifier: GPL-3.0-or-later
// The stage list sizes the fused chain: no stage may append more sections
// than it declares (the chain would overflow), and the fullest configuration
// must need all of Chain::MAX_SECTIONS (or the maxima say more than is true).
#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>
#include <typeinfo>

#include "engine/chain/ChainSections.h"
#include "engine/stages/StageList.h"

namespace {

struct SConfig {
  int nFactor;
  bool bHighQuality;
  bool bLowCut;
  bool bBandsActive;
};

// Designs the stages as the engine would for a_c and describes their chain,
// checking each stage's share against its maximum; returns the count.
int _Describe(const SConfig& a_c) {
  Mavix::CStageList stages;
  const double fRate = Mavix::OversampledRate(48000.0f, a_c.nFactor);
  for (int ch = 0; ch < 2; ++ch) {
    Mavix::COversampler& os = std::get<Mavix::CUpFilterStage>(stages).Oversampler(ch);
    os.DesignRateSet(48000.0f);
    os.FactorSet(a_c.nFactor);
    os.HighQualitySet(a_c.bHighQuality);
  }
  for (int b = 0; b < Mavix::BAND_COUNT; ++b) {
    const double fGain = a_c.bBandsActive ? (b % 2 == 0 ? 1.0 : 0.0) : Mavix::ParamModel::UNITY;
    std::get<Mavix::CBandsStage>(stages).DesignSet(b, {fRate, fGain, false}, true);
  }
  Mavix::CLowCutStage& rLowCut = std::get<Mavix::CLowCutStage>(stages);
  rLowCut.InSet(a_c.bLowCut);
  if (a_c.bLowCut) rLowCut.Design(fRate);

  Mavix::Chain::CSections chain(Mavix::Chain::MAX_SECTIONS);
  chain.Clear();
  const bool bAll = Mavix::StagesAll(stages, [&](auto& a_rStage) {
    const int nBefore = chain.Count();
    const bool bAppended = a_rStage.ChainAppend(stages, chain);
    EXPECT_LE(chain.Count() - nBefore, std::decay_t<decltype(a_rStage)>::MAX_SECTIONS)
        << typeid(a_rStage).name();
    return bAppended;
  });
  EXPECT_TRUE(bAll);
  return chain.Count();
}

TEST(StageList, EveryStageStaysWithinItsSectionsAndTheFullestChainFillsTheChain) {
  const struct {
    SConfig config;
    int nSections;
  } aCases[] = {
      {{1, false, false, false}, 0},
      {{1, false, false, true}, 32},
      {{1, false, true, true}, 33},
      {{2, false, false, true}, 2 + 32 + 2},
      {{4, true, false, false}, 16 + 16},
      {{8, true, true, true}, Mavix::Chain::MAX_SECTIONS},
  };
  for (const auto& c : aCases) {
    EXPECT_EQ(_Describe(c.config), c.nSections)
        << c.config.nFactor << "x" << (c.config.bHighQuality ? " HQ" : "") << (c.config.bLowCut ? " low cut" : "")
        << (c.config.bBandsActive ? " bands" : "");
  }
}

}  // namespace
