// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "EngineTestUtil.h"

namespace {

using namespace MavixTest;
using Mavix::CEqualiserEngine;
using Mavix::CPluginDSP;

std::vector<float> _Noise(size_t a_nFrames, unsigned a_nSeed = 7) {
  std::mt19937 rng(a_nSeed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> vf(a_nFrames);
  for (float& f : vf) f = dist(rng);
  return vf;
}

bool _Same(const std::vector<float>& a_a, const std::vector<float>& a_b) {
  return a_a.size() == a_b.size() && std::memcmp(a_a.data(), a_b.data(), a_a.size() * sizeof(float)) == 0;
}

TEST(EngineDefaults, OutputEqualsInputBitForBit) {
  std::vector<float> input = _Noise(9000);
  // Values that any arithmetic would disturb; a multiplication by 1 would
  // quieten the signalling NaN.
  for (float f : {1e-40f, -1e-42f, -0.0f, FLT_MAX, -FLT_MIN, 3.5f, std::numeric_limits<float>::signaling_NaN()})
    input.push_back(f);
  for (int nBlock : {1, 64, 100, 512, 4096}) {
    CPluginDSP dsp;
    dsp.SampleRateSet(48000.0f);
    dsp.MaxBlockSizeSet(512);
    EXPECT_TRUE(_Same(RunStereo(dsp, input, nBlock), input)) << "blocks of " << nBlock;
  }
}

// The states of a channel's chain, for telling which were cleared.
struct SStates {
  double fBand, fLowCut, fUp4, fUp32;
};

SStates _States(const CEqualiserEngine& a_rEngine) {
  const auto& os = a_rEngine.Oversampler(0);
  return {a_rEngine.Band(10, 0).State().s1, a_rEngine.LowCut(0).State().s1, os.UpFilter(false).state(0).s1,
          os.UpFilter(true).state(0).s1};
}

struct SResetCase {
  const char* szChange;
  std::function<void(CEqualiserEngine&)> change;
  bool bBandsCleared, bAntiAliasCleared;
};

TEST(EngineResets, WhichStatesAChangeClears) {
  const SResetCase aCases[] = {
      {"factor", [](CEqualiserEngine& e) { e.OversamplingSet(4); }, true, true},
      {"rate", [](CEqualiserEngine& e) { e.SampleRateSet(48000.0f); }, true, true},
      {"scale", [](CEqualiserEngine& e) { e.ScaleSet(true); }, false, false},
      {"gain", [](CEqualiserEngine& e) { e.BandGainSet(10, 0.1f); }, false, false},
      {"high quality", [](CEqualiserEngine& e) { e.HighQualitySet(true); }, false, false},
  };
  for (const SResetCase& c : aCases) {
    CEqualiserEngine engine;
    engine.BufferReserve(512);
    engine.BlockSizeSet(512);
    engine.OversamplingSet(2);
    engine.LowCutSet(true);
    std::vector<float> left = _Noise(512, 1), right = _Noise(512, 2);
    float* apf[2] = {left.data(), right.data()};
    for (int i = 0; i < 4; ++i) {
      engine.HighQualitySet(i % 2 == 0);  // both pairs carry state
      engine.BandGainSet(10, 0.9f);
      engine.Process(apf, 2, 512);
    }
    const SStates before = _States(engine);
    ASSERT_NE(before.fBand, 0.0);
    ASSERT_NE(before.fLowCut, 0.0);
    ASSERT_NE(before.fUp4, 0.0);
    ASSERT_NE(before.fUp32, 0.0);
    c.change(engine);
    const SStates after = _States(engine);
    EXPECT_EQ(after.fBand == 0.0, c.bBandsCleared) << c.szChange;
    if (!c.bBandsCleared) {
      EXPECT_EQ(after.fBand, before.fBand) << c.szChange;
    }
    EXPECT_EQ(after.fUp4 == 0.0 && after.fUp32 == 0.0, c.bAntiAliasCleared) << c.szChange;
    EXPECT_EQ(after.fLowCut, before.fLowCut) << c.szChange;
  }
}

// Switching High Quality only selects the other pair: the pair set aside
// keeps its state and carries on from it when taken back.
TEST(EngineResets, HighQualitySwitchResumesTheOtherPair) {
  CPluginDSP dsp;
  dsp.MaxBlockSizeSet(256);
  dsp.ParamStore(Mavix::TAG_OVERSAMPLING, 1.0f, false);
  const std::vector<float> noise = _Noise(256 * 4);
  RunStereo(dsp, noise, 256);
  const auto& os = dsp.Engine().Oversampler(0);
  const double fOrder4 = os.DownFilter(false).state(1).s1;
  EXPECT_EQ(os.DownFilter(true).state(1).s1, 0.0);
  dsp.ParamStore(Mavix::TAG_HIGH_QUALITY, 1.0f, true);
  RunStereo(dsp, noise, 256);
  EXPECT_EQ(os.DownFilter(false).state(1).s1, fOrder4);
  const double fOrder32 = os.DownFilter(true).state(1).s1;
  EXPECT_NE(fOrder32, 0.0);
  dsp.ParamStore(Mavix::TAG_HIGH_QUALITY, 0.0f, true);
  RunStereo(dsp, _Noise(256, 99), 256);
  EXPECT_NE(os.DownFilter(false).state(1).s1, fOrder4);
  EXPECT_EQ(os.DownFilter(true).state(1).s1, fOrder32);
}

TEST(EngineBypass, FadesOverTheGlideAndThenPassesTheInputExactly) {
  CPluginDSP dsp;
  dsp.SampleRateSet(44100.0f);
  dsp.MaxBlockSizeSet(512);
  dsp.ParamStore(Mavix::TAG_BAND_FIRST + 18, 1.0f, true);
  Settle(dsp, 20);
  dsp.ParamStore(Mavix::TAG_BYPASS, 1.0f, true);
  const std::vector<float> block = _Noise(512);
  int nFadeBlocks = 0;
  for (;; ++nFadeBlocks) {
    std::vector<float> out = RunStereo(dsp, block, 512);
    if (_Same(out, block)) break;
    ASSERT_LT(nFadeBlocks, 100);
  }
  // The 23 blocks of the glide fade, the last ending at full bypass; the 24th
  // is the first wholly bypassed.
  EXPECT_EQ(nFadeBlocks, 23);
  EXPECT_EQ(dsp.Engine().BypassMix(), 1.0f);
  // At full bypass the chain does not run: its states stay frozen.
  const double fFrozen = dsp.Engine().Band(18, 0).State().s1;
  EXPECT_TRUE(_Same(RunStereo(dsp, _Noise(512, 5), 512), _Noise(512, 5)));
  EXPECT_EQ(dsp.Engine().Band(18, 0).State().s1, fFrozen);
  dsp.ParamStore(Mavix::TAG_BYPASS, 0.0f, true);
  const std::vector<float> other = _Noise(512, 99);
  EXPECT_FALSE(_Same(RunStereo(dsp, other, 512), other));
  EXPECT_NE(dsp.Engine().Band(18, 0).State().s1, fFrozen);
  for (int i = 0; i < 22; ++i) RunStereo(dsp, block, 512);
  EXPECT_EQ(dsp.Engine().BypassMix(), 0.0f);
}

// Within a block the bypass mix and the input gain go in a straight line
// from the value the previous block ended on to the block's own: sample i of
// n at start + (end - start) * ((i + 1) / n), in double precision rounded to
// single. A constant input of 1 shows either in the output (the dry share,
// with the input gain at 0; the gain, with bypass off and the bands flat).
// The block size and the rate change in the middle of the glides, and each
// block still starts where the last one ended.
TEST(EngineGlides, MixAndInputGainFollowTheLineFromBlockToBlock) {
  struct SCase {
    const char* szWhat;
    float fInputGain;
    int nTag;
    float fTarget;
    float (*pfnValue)(const CEqualiserEngine&);
  };
  const SCase aCases[] = {
      {"bypass on", 0.0f, Mavix::TAG_BYPASS, 1.0f, [](const CEqualiserEngine& e) { return e.BypassMix(); }},
      {"input gain", 0.5f, Mavix::TAG_INPUT_GAIN, 0.25f,
       [](const CEqualiserEngine& e) { return e.GainStage().Gain(); }},
  };
  const int anBlocks[] = {64, 512, 100, 1, 1024, 333, 7};
  for (const SCase& c : aCases) {
    CPluginDSP dsp;
    dsp.SampleRateSet(44100.0f);
    dsp.MaxBlockSizeSet(1024);
    dsp.ParamStore(Mavix::TAG_INPUT_GAIN, c.fInputGain, true);
    Settle(dsp);
    dsp.ParamStore(c.nTag, c.fTarget, true);
    float fStart = c.pfnValue(dsp.Engine());
    int nGliding = 0;
    for (int nBlock = 0; nBlock < 400; ++nBlock) {
      if (nBlock == 3) dsp.SampleRateSet(48000.0f);
      const int n = anBlocks[nBlock % std::size(anBlocks)];
      std::vector<float> left(size_t(n), 1.0f), right = left;
      float* apf[2] = {left.data(), right.data()};
      dsp.Process(apf, 2, n);
      const float fEnd = c.pfnValue(dsp.Engine());
      nGliding += fEnd != fStart ? 1 : 0;
      for (int i = 0; i < n; ++i) {
        const float fWant = static_cast<float>(static_cast<double>(fStart) + (static_cast<double>(fEnd) - fStart) *
                                                                                 (static_cast<double>(i + 1) / n));
        ASSERT_EQ(std::bit_cast<uint32_t>(left[size_t(i)]), std::bit_cast<uint32_t>(fWant))
            << c.szWhat << ": block " << nBlock << " of " << n << ", sample " << i << " is " << left[size_t(i)]
            << ", the line gives " << fWant;
      }
      ASSERT_EQ(left, right) << c.szWhat;
      fStart = fEnd;
    }
    EXPECT_GT(nGliding, 10) << c.szWhat;
    EXPECT_EQ(fStart, c.nTag == Mavix::TAG_BYPASS ? 1.0f : 0.5f) << c.szWhat << ": the glide has not ended";
  }
}

TEST(EngineMeters, OverloadIndicatorSequences) {
  CPluginDSP dsp;
  auto block = [&](float a_f0, float a_f1) {
    float l[4] = {a_f0, 0.0f, -0.01f, 0.0f}, r[4] = {0.0f, a_f1, 0.0f, 0.0f};
    float* apf[2] = {l, r};
    dsp.Process(apf, 2, 4);
  };
  auto indicator = [&] { return dsp.ParamLoad(Mavix::TAG_INDICATOR, true); };

  block(0.1f, -0.8f);
  dsp.IndicationUpdate();
  EXPECT_EQ(indicator(), 1.0f);
  EXPECT_EQ(dsp.Engine().MeterPeak(0), 0.0f);
  EXPECT_EQ(dsp.Engine().MeterPeak(1), 0.0f);
  dsp.IndicationUpdate();
  EXPECT_EQ(indicator(), 0.0f);

  block(0.9f, 0.9f);
  dsp.IndicationUpdate();
  EXPECT_EQ(indicator(), 1.0f);
  EXPECT_EQ(dsp.Engine().MeterPeak(0), 0.0f);
  EXPECT_EQ(dsp.Engine().MeterPeak(1), 0.9f);  // channel 1 neither read nor reset
  dsp.IndicationUpdate();
  EXPECT_EQ(indicator(), 1.0f);
  EXPECT_EQ(dsp.Engine().MeterPeak(1), 0.0f);
  dsp.IndicationUpdate();
  EXPECT_EQ(indicator(), 0.0f);

  block(-1.0f, 0.0f);
  EXPECT_EQ(dsp.Engine().MeterPeak(0), 1.0f);
  block(0.7069f, 0.0f);  // the peak holds across blocks
  dsp.IndicationUpdate();
  EXPECT_EQ(indicator(), 1.0f);
  block(0.7069f, 0.7069f);  // just below 0.707
  dsp.IndicationUpdate();
  EXPECT_EQ(indicator(), 0.0f);
}

TEST(EngineInput, GainsOutsideTheRangeAreClampedWhereTheEngineReadsThem) {
  CPluginDSP dsp;
  dsp.ParamStore(Mavix::TAG_BAND_FIRST + 3, 1.5f, true);
  dsp.ParamStore(Mavix::TAG_BAND_FIRST + 4, -7.0f, true);
  dsp.ParamStore(Mavix::TAG_BAND_FIRST + 5, NAN, true);
  dsp.ParamStore(Mavix::TAG_INPUT_GAIN, 4.0f, true);
  Settle(dsp, 40);
  EXPECT_EQ(dsp.ParamLoad(Mavix::TAG_BAND_FIRST + 3, true), 1.5f);
  EXPECT_TRUE(std::isnan(dsp.ParamLoad(Mavix::TAG_BAND_FIRST + 5, true)));
  EXPECT_EQ(dsp.Engine().BandGain(3), 1.0f);
  EXPECT_EQ(dsp.Engine().BandGain(4), 0.0f);
  EXPECT_EQ(dsp.Engine().BandGain(5), 0.5f);
  EXPECT_EQ(dsp.Engine().GainStage().Gain(), 2.0f);
}

TEST(EngineInput, HostAnnouncementsAndBlocksThatCannotBeUsed) {
  CPluginDSP dsp;
  EXPECT_EQ(dsp.Engine().SampleRate(), 44100.0f);  // before any announcement
  for (float f : {0.0f, -48000.0f, NAN, INFINITY, 1e-45f, 0.5f}) dsp.SampleRateSet(f);
  EXPECT_EQ(dsp.Engine().SampleRate(), 44100.0f);
  dsp.SampleRateSet(48000.0f);
  EXPECT_EQ(dsp.Engine().SampleRate(), 48000.0f);

  dsp.ParamStore(Mavix::TAG_INPUT_GAIN, 1.0f, true);
  dsp.ParamStore(Mavix::TAG_OVERSAMPLING, 1.0f, false);
  Settle(dsp, 2, 64);
  const float fGain = dsp.Engine().InputGain();
  float l[8] = {}, r[8] = {};
  float* apf[2] = {l, r};
  float* apfNull[2] = {l, nullptr};
  dsp.Process(apf, 2, 0);
  dsp.Process(apf, 2, -5);
  dsp.Process(nullptr, 2, 8);
  dsp.Process(apfNull, 2, 8);
  EXPECT_EQ(dsp.Engine().InputGain(), fGain);

  // An index that selects no factor keeps the one in use.
  dsp.ParamStore(Mavix::TAG_OVERSAMPLING, 7.0f, false);
  Settle(dsp, 2, 64);
  EXPECT_EQ(dsp.Engine().Oversampler(1).Factor(), 2);

  // A block longer than anything announced runs in pieces that fit.
  dsp.MaxBlockSizeSet(0);
  dsp.MaxBlockSizeSet(-1);
  std::vector<float> longBlock = Sine(0.01, 10000);
  RunStereo(dsp, longBlock, 10000);
  EXPECT_LE(dsp.Engine().BlockLength(), CEqualiserEngine::DEFAULT_CAPACITY);
}

}  // namespace
