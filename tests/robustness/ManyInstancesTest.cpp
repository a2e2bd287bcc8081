// SPDX-License-Identifier: GPL-3.0-or-later
// Many instances in one host: 64 of them, processed from two threads that
// take turns on every instance (one thread per instance at a time). Instances
// with the same settings and input must put out the same samples, whichever
// thread ran them: nothing may be shared between instances.

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "PluginHost.h"
#include "Signals.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

using MavixTest::CPluginHost;

namespace {

constexpr int k_nInstances = 64;
constexpr int k_nSettings = 8;  // instance i uses setting i % 8
constexpr int k_nBlock = 256;
constexpr int k_nRounds = 6;
constexpr int k_nBlocksPerTurn = 3;

void SettingApply(AEffect* a_pEffect, int a_nSetting) {
  a_pEffect->setParameter(a_pEffect, HostIndex::OVERSAMPLING, static_cast<float>(a_nSetting % 4) / 3.0f);
  a_pEffect->setParameter(a_pEffect, HostIndex::HIGH_QUALITY, a_nSetting >= 4 ? 1.0f : 0.0f);
  a_pEffect->setParameter(a_pEffect, HostIndex::LOW_CUT, a_nSetting % 2 ? 1.0f : 0.0f);
  for (int nBand = 0; nBand < 32; ++nBand)
    a_pEffect->setParameter(a_pEffect, nBand, static_cast<float>((nBand * 7 + a_nSetting * 3) % 11) / 10.0f);
}

struct SInstance {
  AEffect* pEffect = nullptr;
  std::vector<float> left, right;  // everything the instance put out
  MavixTest::CSine sineL{997.0, 44100.0, 0.3}, sineR{61.0, 44100.0, 0.3};
};

void Turn(CPluginHost& a_rHost, SInstance& a_rInstance) {
  std::vector<float> l(k_nBlock), r(k_nBlock);
  for (int n = 0; n < k_nBlocksPerTurn; ++n) {
    a_rInstance.sineL.Fill(l);
    a_rInstance.sineR.Fill(r);
    a_rHost.Process(a_rInstance.pEffect, l, r);
    a_rInstance.left.insert(a_rInstance.left.end(), l.begin(), l.end());
    a_rInstance.right.insert(a_rInstance.right.end(), r.begin(), r.end());
  }
}

}  // namespace

TEST(ManyInstances, SixtyFourInstancesOnTwoThreadsStayIndependent) {
  CPluginHost host;
  std::array<SInstance, k_nInstances> instances;
  for (int i = 0; i < k_nInstances; ++i) {
    instances[i].pEffect = host.Create();
    ASSERT_NE(instances[i].pEffect, nullptr);
    host.Prepare(instances[i].pEffect, 44100.0f, k_nBlock);
    SettingApply(instances[i].pEffect, i % k_nSettings);
  }
  // In round n, thread t runs the instances with (i / 8 + n) % 2 == t: twins
  // run at the same time on different threads, and joining after each round
  // hands every instance over to the other thread.
  for (int nRound = 0; nRound < k_nRounds; ++nRound) {
    auto worker = [&](int a_nThread) {
      for (int i = 0; i < k_nInstances; ++i)
        if ((i / k_nSettings + nRound) % 2 == a_nThread) Turn(host, instances[i]);
    };
    std::thread first(worker, 0), second(worker, 1);
    first.join();
    second.join();
  }
  for (int i = 0; i < k_nInstances; ++i) {
    EXPECT_TRUE(MavixTest::AllFinite(instances[i].left) && MavixTest::AllFinite(instances[i].right)) << i;
    const SInstance& twin = instances[i % k_nSettings];
    EXPECT_EQ(instances[i].left, twin.left) << "instance " << i << " differs from instance " << i % k_nSettings;
    EXPECT_EQ(instances[i].right, twin.right) << "instance " << i << " differs from instance " << i % k_nSettings;
  }
  for (SInstance& instance : instances) host.Close(instance.pEffect);
}
