// SPDX-License-Identifier: GPL-3.0-or-later
// What hosts do at the same time, beyond one audio thread and one main
// thread: automation played back on the audio thread between blocks, a
// second thread (a control surface, a script) writing and reading
// parameters, and the main thread reading texts, program names and the
// editor's size and saving and restoring state. Run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "PluginHost.h"
#include "Signals.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

TEST(ConcurrentHostCalls, AutomationOnTheAudioThreadWhileTwoOtherThreadsUseTheRecord) {
  MavixTest::CPluginHost host;
  AEffect* e = host.Create();
  ASSERT_NE(e, nullptr);
  host.Prepare(e, 48000.0f, 128);
  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::atomic<unsigned> blocks{0};

  std::thread audio([&] {
    MavixTest::CSine sine(1000.0, 48000.0, 0.5);
    std::vector<float> l(128), r(128);
    unsigned n = 0;
    while (!stop.load()) {
      ++n;
      // Automation lanes: a band, the input gain and, now and then, the
      // oversampling factor and the bypass, all between two blocks.
      e->setParameter(e, static_cast<VstInt32>(n % 32), static_cast<float>(n % 17) / 16.0f);
      e->setParameter(e, HostIndex::INPUT_GAIN, 0.4f + static_cast<float>(n % 5) / 20.0f);
      if (n % 64 == 0) e->setParameter(e, HostIndex::OVERSAMPLING, static_cast<float>((n / 64) % 4) / 3.0f);
      if (n % 256 == 0) e->setParameter(e, HostIndex::BYPASS, (n / 256) % 2 ? 1.0f : 0.0f);
      sine.Fill(l);
      r = l;
      host.Process(e, l, r);
      if (!MavixTest::AllFinite(l) || !MavixTest::AllFinite(r)) finite = false;
      blocks.fetch_add(1);
    }
  });

  std::thread surface([&] {
    constexpr float k_afValues[] = {0.0f, 1.0f, 0.25f, std::numeric_limits<float>::quiet_NaN(), 7.0f, -3.0f};
    unsigned n = 0;
    while (!stop.load()) {
      ++n;
      e->setParameter(e, static_cast<VstInt32>((n * 7) % 38), k_afValues[n % std::size(k_afValues)]);
      (void)e->getParameter(e, static_cast<VstInt32>((n * 3) % 38));
      if (n % 4096 == 0) host.ClearCalls();
    }
  });

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  unsigned n = 0;
  char szText[32];
  char szProgram[kVstMaxProgNameLen + 1];
  while (std::chrono::steady_clock::now() < until) {
    ++n;
    const VstInt32 nIndex = static_cast<VstInt32>(n % 38);
    host.Dispatch(e, effGetParamDisplay, nIndex, 0, szText);
    host.Dispatch(e, effGetParamLabel, nIndex, 0, szText);
    host.Dispatch(e, effGetParamName, nIndex, 0, szText);
    host.Dispatch(e, effCanBeAutomated, nIndex);
    host.Dispatch(e, effGetProgramName, 0, 0, szProgram);
    ERect* pRect = nullptr;
    host.Dispatch(e, effEditGetRect, 0, 0, &pRect);
    host.Dispatch(e, effEditIdle);
    if (n % 32 == 0) {
      host.Dispatch(e, effSetProgramName, 0, 0, const_cast<char*>(n % 64 ? "Verse" : "Chorus"));
      void* pChunk = nullptr;
      const VstIntPtr cbChunk = host.Dispatch(e, effGetChunk, static_cast<VstInt32>(n % 2), 0, &pChunk);
      if (cbChunk > 0 && pChunk) {
        std::vector<char> copy(static_cast<char*>(pChunk), static_cast<char*>(pChunk) + cbChunk);
        host.Dispatch(e, effSetChunk, static_cast<VstInt32>(n % 2), cbChunk, copy.data());
      }
    }
  }
  stop = true;
  audio.join();
  surface.join();
  EXPECT_TRUE(finite.load());
  EXPECT_GT(blocks.load(), 0u);
}
