// SPDX-License-Identifier: GPL-3.0-or-later
// LV2 run() allocates nothing: every operator new made while the host writes
// the control ports and its run call goes is counted, whatever the ports say
// and whatever the block length up to the announced maximum (or past the
// plug-in's own buffers when the host announces none), with a UI's request
// for analyser frames renewed now and then.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "AllocationScenario.h"
#include "LV2TestHost.h"
#include "lv2/AnalyserProtocol.h"

namespace {

using namespace Mavix::LV2;
using namespace MavixTest;

class CLV2Driver final : public CAudioPathDriver {
 public:
  CLV2Driver()
      : _world(k_nLongestBlock),
        _instance(_world, k_fAllocationRate),
        _left(k_nLongestBlock, 0.1f),
        _right(k_nLongestBlock, -0.1f),
        _urids(_world.Map()),
        _requests(64),
        _frames(ANALYSER_FRAMES_MINIMUM_SIZE) {
    if (!_instance.Valid()) throw std::runtime_error("lilv made no instance");
    _instance.AudioConnect(_left.data(), _right.data(), _left.data(), _right.data());
    _instance.AnalyserConnect(_requests, _frames);
    // Looked up once: the host's writes are plain stores into the ports.
    _pfOversampling = &_instance.Port("oversampling");
    _pfHighQuality = &_instance.Port("high_quality");
    _pfLowCut = &_instance.Port("low_cut");
    _pfEnabled = &_instance.Port("enabled");
    _pfScale = &_instance.Port("scale");
    _pfInputGain = &_instance.Port("input_gain");
  }
  void SettingApply(const SPathSetting& a_rSetting) override {
    *_pfOversampling = static_cast<float>(a_rSetting.nOversampling);
    *_pfHighQuality = a_rSetting.bHighQuality ? 1.0f : 0.0f;
    *_pfLowCut = a_rSetting.bLowCut ? 1.0f : 0.0f;
    *_pfEnabled = a_rSetting.bBypass ? 0.0f : 1.0f;
    *_pfScale = a_rSetting.bWideScale ? 1.0f : 0.0f;
    *_pfInputGain = 2.0f * a_rSetting.fInputGain;  // the port holds the factor
  }
  // The band ports hold decibels.
  void BandGainSet(int a_nBand, float a_fGain) override {
    _instance.Port(PORT_PARAM_FIRST + static_cast<uint32_t>(a_nBand)) = 24.0f * a_fGain - 12.0f;
  }
  void BlockPrepare(int a_nRound) override {
    if (a_nRound % 3 == 0) _requests.EventsSet(_world, {AtomBytes(AnalyserRequest(_urids))});
    else _requests.EventsSet(_world, {});
    _frames.Offer(_world);
  }
  void Run(int a_nFrames) override { lilv_instance_run(_instance.Lilv(), static_cast<uint32_t>(a_nFrames)); }
  void BlockCheck() override {
    EXPECT_GT(_frames.Sequence()->atom.size, sizeof(LV2_Atom_Sequence_Body)) << "no frames sent";
  }

 private:
  CLV2World _world;
  CLV2Instance _instance;
  std::vector<float> _left, _right;
  const SAnalyserUrids _urids;
  CAtomBuffer _requests, _frames;
  float *_pfOversampling, *_pfHighQuality, *_pfLowCut, *_pfEnabled, *_pfScale, *_pfInputGain;
};

INSTANTIATE_TEST_SUITE_P(LV2, AudioPathAllocation,
                         ::testing::Values(SAllocationDriver{
                             "LV2", [] { return std::unique_ptr<CAudioPathDriver>(new CLV2Driver); }}),
                         AllocationDriverName);

// Without the host's options (here with the map alone, so the analyser still
// sends) the plug-in cannot know the longest block: blocks past the buffers
// it reserved run in pieces, allocating nothing either.
TEST(LV2AudioPath, RunAllocatesNothingWithoutTheHostsBlockLength) {
  CLV2World world;
  const LV2_Feature featureMap = {LV2_URID__map, world.Map()};
  const LV2_Feature* const apFeatures[] = {&featureMap, nullptr};
  CLV2Instance instance(world, 96000.0, apFeatures);
  ASSERT_TRUE(instance.Valid());
  std::vector<float> left(16384, 0.1f), right(16384, -0.1f);
  instance.AudioConnect(left.data(), right.data(), left.data(), right.data());
  const SAnalyserUrids urids(world.Map());
  CAtomBuffer requests(64), frames(ANALYSER_FRAMES_MINIMUM_SIZE);
  instance.AnalyserConnect(requests, frames);
  instance.Port("oversampling") = 3.0f;
  for (uint32_t nFrames : {1u, 1024u, 1025u, 4096u, 16384u, 7u}) {
    requests.EventsSet(world, {AtomBytes(AnalyserRequest(urids))});
    frames.Offer(world);
    CAllocationCounter counter;
    lilv_instance_run(instance.Lilv(), nFrames);
    EXPECT_EQ(counter.Count(), 0) << nFrames << " frames";
  }
}

}  // namespace
