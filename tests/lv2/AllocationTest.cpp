// SPDX-License-Identifier: GPL-3.0-or-later
// LV2 run() allocates nothing: every operator new made while the host's run
// call goes is counted, whatever the ports say and whatever the block length
// up to the announced maximum (or past the plug-in's own buffers when the
// host announces none), with a UI's request for analyser frames renewed now
// and then.

#include <gtest/gtest.h>

#include <vector>

#include "CountingAllocator.h"
#include "LV2TestHost.h"
#include "lv2/AnalyserProtocol.h"

namespace {

using namespace Mavix::LV2;

TEST(LV2AudioPath, RunAllocatesNothingAtAnyBlockLengthOrSetting) {
  MavixTest::CLV2World world(4096);
  MavixTest::CLV2Instance instance(world, 48000.0);
  ASSERT_TRUE(instance.Valid());
  std::vector<float> left(4096, 0.1f), right(4096, -0.1f);
  LilvInstance* pLilv = instance.Lilv();
  instance.AudioConnect(left.data(), right.data(), left.data(), right.data());
  const SAnalyserUrids urids(world.Map());
  MavixTest::CAtomBuffer requests(64), frames(ANALYSER_FRAMES_MINIMUM_SIZE);
  instance.AnalyserConnect(requests, frames);
  struct SSetting {
    float fOversampling, fHighQuality, fLowCut, fEnabled, fScale;
  };
  const SSetting settings[] = {{0, 0, 0, 1, 0}, {1, 0, 1, 1, 1}, {2, 1, 0, 1, 0},
                               {3, 1, 1, 1, 1}, {3, 0, 1, 0, 0}, {0, 0, 0, 1, 1}};
  int nRound = 0;
  for (const SSetting& s : settings) {
    instance.Port("oversampling") = s.fOversampling;
    instance.Port("high_quality") = s.fHighQuality;
    instance.Port("low_cut") = s.fLowCut;
    instance.Port("enabled") = s.fEnabled;
    instance.Port("scale") = s.fScale;
    for (uint32_t nFrames : {64u, 512u, 100u, 4096u, 1u}) {
      for (uint32_t p = PORT_PARAM_FIRST; p < PORT_PARAM_FIRST + 32; ++p)
        instance.Port(p) = (p + nRound) % 2 ? 7.5f : -4.0f;
      if (nRound % 3 == 0) requests.EventsSet(world, {MavixTest::AtomBytes(AnalyserRequest(urids))});
      else requests.EventsSet(world, {});
      frames.Offer(world);
      ++nRound;
      MavixTest::CAllocationCounter counter;
      lilv_instance_run(pLilv, nFrames);
      EXPECT_EQ(counter.Count(), 0) << nFrames << " frames";
      EXPECT_GT(frames.Sequence()->atom.size, sizeof(LV2_Atom_Sequence_Body)) << "no frames sent";
    }
  }
}

// Without the host's options (here with the map alone, so the analyser still
// sends) the plug-in cannot know the longest block: blocks past the buffers
// it reserved run in pieces, allocating nothing either.
TEST(LV2AudioPath, RunAllocatesNothingWithoutTheHostsBlockLength) {
  MavixTest::CLV2World world;
  const LV2_Feature featureMap = {LV2_URID__map, world.Map()};
  const LV2_Feature* const apFeatures[] = {&featureMap, nullptr};
  MavixTest::CLV2Instance instance(world, 96000.0, apFeatures);
  ASSERT_TRUE(instance.Valid());
  std::vector<float> left(16384, 0.1f), right(16384, -0.1f);
  instance.AudioConnect(left.data(), right.data(), left.data(), right.data());
  const SAnalyserUrids urids(world.Map());
  MavixTest::CAtomBuffer requests(64), frames(ANALYSER_FRAMES_MINIMUM_SIZE);
  instance.AnalyserConnect(requests, frames);
  instance.Port("oversampling") = 3.0f;
  for (uint32_t nFrames : {1u, 1024u, 1025u, 4096u, 16384u, 7u}) {
    requests.EventsSet(world, {MavixTest::AtomBytes(AnalyserRequest(urids))});
    frames.Offer(world);
    MavixTest::CAllocationCounter counter;
    lilv_instance_run(instance.Lilv(), nFrames);
    EXPECT_EQ(counter.Count(), 0) << nFrames << " frames";
  }
}

}  // namespace
