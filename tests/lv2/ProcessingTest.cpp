// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 plug-in against the VST module: the same settings and the same
// blocks give the same output, bit for bit, in a full host and in one that
// offers no feature.

#include <gtest/gtest.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GlideScenario.h"
#include "LV2TestHost.h"
#include "PluginHost.h"
#include "lv2/AnalyserProtocol.h"
#include "shell/TagTable.h"

namespace {

using namespace MavixTest;

constexpr double k_fRate = 48000.0;
// Above the engine's default buffers: blocks this long stay whole only when
// the plug-in takes the host's maxBlockLength option.
constexpr int k_nMaxBlock = 4096;

// One setting, as an LV2 port value and as the VST module's normalised value.
struct SSetting {
  const char* szSymbol;
  float fPort;
  int nHostIndex;
  float fNormalised;
};

struct SCase {
  const char* szName;
  std::vector<SSetting> vSettings;
  std::vector<int> vBlocks;
  bool bInPlace;
};

// Band 6 is 63 Hz, band 18 is 1000 Hz, band 30 is 16000 Hz; host index 35 is
// High Quality and 36 Oversampling.
const std::vector<SCase> k_vCases = {
    {"defaults", {}, {512}, false},
    {"wide_scale_bands",
     {{"scale", 1.0f, 33, 1.0f}, {"band_63hz", 6.0f, 6, 0.75f}, {"band_1000hz", -9.0f, 18, 0.125f}},
     {512, 77, 4096, 1},
     false},
    {"narrow_scale_bands_in_place",
     {{"band_63hz", 3.0f, 6, 0.75f}, {"band_16000hz", -6.0f, 30, 0.0f}, {"input_gain", 0.8f, 32, 0.4f}},
     {256, 1000, 13},
     true},
    {"oversampled_high_quality_low_cut",
     {{"oversampling", 2.0f, 36, 2.0f / 3.0f},
      {"high_quality", 1.0f, 35, 1.0f},
      {"low_cut", 1.0f, 34, 1.0f},
      {"band_1000hz", 4.5f, 18, 0.875f}},
     {128, 1024, 333},
     false},
    {"bypassed", {{"band_63hz", 6.0f, 6, 1.0f}, {"enabled", 0.0f, 37, 1.0f}}, {64, 700}, false},
};

void PrintTo(const SCase& a_rCase, std::ostream* a_pOut) { *a_pOut << a_rCase.szName; }

class LV2AgainstVST : public ::testing::TestWithParam<SCase> {};

TEST_P(LV2AgainstVST, SameOutputBitForBit) {
  const SCase& rCase = GetParam();
  std::vector<float> vLeft, vRight;
  TestSignal(vLeft, vRight, 48000, k_fRate);

  // The VST module, as a host drives it, block by block.
  std::vector<float> vVstLeft = vLeft, vVstRight = vRight;
  {
    CPluginHost host;
    AEffect* pEffect = host.Create();
    ASSERT_NE(pEffect, nullptr);
    host.Prepare(pEffect, static_cast<float>(k_fRate), k_nMaxBlock);
    for (const SSetting& s : rCase.vSettings) pEffect->setParameter(pEffect, s.nHostIndex, s.fNormalised);
    size_t nDone = 0;
    for (size_t i = 0; nDone < vVstLeft.size(); ++i) {
      const size_t n = std::min(static_cast<size_t>(rCase.vBlocks[i % rCase.vBlocks.size()]), vVstLeft.size() - nDone);
      host.Process(pEffect, &vVstLeft[nDone], &vVstRight[nDone], static_cast<int>(n));
      nDone += n;
    }
    host.Close(pEffect);
  }

  CLV2World world(k_nMaxBlock);
  CLV2Instance instance(world, k_fRate);
  ASSERT_TRUE(instance.Valid());
  for (const SSetting& s : rCase.vSettings) {
    ASSERT_EQ(Mavix::TAG_TABLE[s.nHostIndex], Mavix::LV2::TagOfPort(Mavix::LV2::PORT_PARAM_FIRST + s.nHostIndex));
    instance.Port(s.szSymbol) = s.fPort;
  }
  instance.Process(vLeft, vRight, rCase.vBlocks, rCase.bInPlace);

  EXPECT_EQ(0, std::memcmp(vLeft.data(), vVstLeft.data(), vLeft.size() * sizeof(float)));
  EXPECT_EQ(0, std::memcmp(vRight.data(), vVstRight.data(), vRight.size() * sizeof(float)));
  EXPECT_NE(0, std::memcmp(vLeft.data(), vRight.data(), vLeft.size() * sizeof(float)));
}

INSTANTIATE_TEST_SUITE_P(Settings, LV2AgainstVST, ::testing::ValuesIn(k_vCases),
                         [](const auto& a_rInfo) { return std::string(a_rInfo.param.szName); });

// The host's bypass (the enabled port) and the input gain port glide sample
// by sample at every common block size, as in the VST module.
TEST(LV2Processing, BypassAndInputGainMoveSampleBySampleAtEveryBlockSize) {
  for (int nBlock : k_anGlideBlocks) {
    SCOPED_TRACE("blocks of " + std::to_string(nBlock));
    CLV2World world(nBlock);
    CLV2Instance instance(world, k_fRate);
    ASSERT_TRUE(instance.Valid());
    const SGlideDriver driver{
        [&](std::vector<float>& a_rLeft, std::vector<float>& a_rRight, int a_nBlock) {
          instance.Process(a_rLeft, a_rRight, {a_nBlock}, true);
        },
        [&](bool a_bBypass) { instance.Port("enabled") = a_bBypass ? 0.0f : 1.0f; },
        [&](float a_fFactor) { instance.Port("input_gain") = a_fFactor; }};
    GlidesExpectSmooth(driver, nBlock, k_fRate);
  }
}

// A band port beyond the narrow Scale acts as the Scale's end; widening the
// Scale lets the same port value through. The glides differ, so only the
// settled ends are compared.
TEST(LV2Ports, ScaleLimitsTheBandPorts) {
  std::vector<float> vLeft, vRight;
  TestSignal(vLeft, vRight, 24000, k_fRate);
  auto render = [&](float a_fBand, float a_fScale) {
    CLV2World world(k_nMaxBlock);
    CLV2Instance instance(world, k_fRate);
    instance.Port("band_63hz") = a_fBand;
    instance.Port("scale") = a_fScale;
    std::vector<float> l = vLeft, r = vRight;
    instance.Process(l, r, {480});
    return l;
  };
  auto settledDifference = [](const std::vector<float>& a_rA, const std::vector<float>& a_rB) {
    float fMax = 0.0f;
    for (size_t i = a_rA.size() - 4800; i < a_rA.size(); ++i) fMax = std::max(fMax, std::fabs(a_rA[i] - a_rB[i]));
    return fMax;
  };
  EXPECT_EQ(render(10.0f, 0.0f), render(6.0f, 0.0f));
  EXPECT_GT(settledDifference(render(10.0f, 1.0f), render(6.0f, 1.0f)), 0.01f);
  EXPECT_LT(settledDifference(render(6.0f, 1.0f), render(6.0f, 0.0f)), 1e-5f);
}

// A host that offers no feature at all (lv2apply, for one): no URID map, so
// no options either. The audio is the VST module's in a host that announces
// no block size, long blocks included; the analyser ports stay as the host
// left them, and the state interface refuses rather than key a state with
// URIDs nobody mapped.
TEST(LV2MinimalHost, ProcessesAsTheVSTModuleWithTheAnalyserSilentAndNoState) {
  const std::vector<int> vBlocks = {1, 5000, 300, 1024, 1025};
  const SSetting settings[] = {{"scale", 1.0f, 33, 1.0f}, {"band_63hz", 6.0f, 6, 0.75f},
                               {"oversampling", 3.0f, 36, 1.0f}};
  std::vector<float> vLeft, vRight;
  TestSignal(vLeft, vRight, 24000, k_fRate);

  std::vector<float> vVstLeft = vLeft, vVstRight = vRight;
  {
    CPluginHost host;
    AEffect* pEffect = host.Create();
    ASSERT_NE(pEffect, nullptr);
    host.Dispatch(pEffect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(k_fRate));
    host.Dispatch(pEffect, effMainsChanged, 0, 1);
    for (const SSetting& s : settings) pEffect->setParameter(pEffect, s.nHostIndex, s.fNormalised);
    for (size_t i = 0, nDone = 0; nDone < vVstLeft.size(); ++i) {
      const size_t n = std::min(static_cast<size_t>(vBlocks[i % vBlocks.size()]), vVstLeft.size() - nDone);
      host.Process(pEffect, &vVstLeft[nDone], &vVstRight[nDone], static_cast<int>(n));
      nDone += n;
    }
    host.Close(pEffect);
  }

  CLV2World world(k_nMaxBlock);
  const LV2_Feature* const apNone[] = {nullptr};
  CLV2Instance instance(world, k_fRate, apNone);
  ASSERT_TRUE(instance.Valid());
  for (const SSetting& s : settings) instance.Port(s.szSymbol) = s.fPort;
  // A request in the words of a host that does map (the plug-in cannot know
  // them), and a frames buffer offered: neither is touched.
  CAtomBuffer requests(64), frames(Mavix::LV2::ANALYSER_FRAMES_MINIMUM_SIZE);
  requests.EventsSet(world, {AtomBytes(Mavix::LV2::AnalyserRequest(Mavix::LV2::SAnalyserUrids(world.Map())))});
  frames.Offer(world);
  const std::vector<std::byte> vOffered(frames.Bytes(), frames.Bytes() + frames.Size());
  instance.AnalyserConnect(requests, frames);
  instance.Process(vLeft, vRight, vBlocks);

  EXPECT_EQ(0, std::memcmp(vLeft.data(), vVstLeft.data(), vLeft.size() * sizeof(float)));
  EXPECT_EQ(0, std::memcmp(vRight.data(), vVstRight.data(), vRight.size() * sizeof(float)));
  EXPECT_EQ(0, std::memcmp(frames.Bytes(), vOffered.data(), vOffered.size()));

  const auto* pState = static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(instance.Lilv(), LV2_STATE__interface));
  ASSERT_NE(pState, nullptr);
  auto fnStore = [](LV2_State_Handle, uint32_t, const void*, size_t, uint32_t, uint32_t) {
    ADD_FAILURE() << "stored without a map";
    return LV2_STATE_SUCCESS;
  };
  auto fnRetrieve = [](LV2_State_Handle, uint32_t, size_t*, uint32_t*, uint32_t*) -> const void* {
    ADD_FAILURE() << "retrieved without a map";
    return nullptr;
  };
  EXPECT_EQ(pState->save(lilv_instance_get_handle(instance.Lilv()), fnStore, nullptr, 0, apNone),
            LV2_STATE_ERR_NO_FEATURE);
  EXPECT_EQ(pState->restore(lilv_instance_get_handle(instance.Lilv()), fnRetrieve, nullptr, 0, apNone),
            LV2_STATE_ERR_NO_FEATURE);
}

}  // namespace
