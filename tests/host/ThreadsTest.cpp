// Host threads meet: one thread processes blocks while another writes
// parameters, reads names and texts, and saves and restores the state, all
// through the record. Run under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "PluginHost.h"

// One thread refills and processes a sine block without pause, while the test's own thread works
// through parameters, texts and state on the same effect for two seconds. They share only the
// host, the effect and two atomic flags: stop ends the audio loop, and finite drops to false for
// good at the first sample that is not finite.
TEST(Threads, ProcessingWhileTheHostAndEditorTouchEverythingElse) {
  MavixTest::CPluginHost host;
  AEffect* e = host.Create();
  ASSERT_NE(e, nullptr);
  host.Prepare(e, 44100.0f, 256);
  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};

  std::thread audio([&] {
    std::vector<float> left(256), right(256);
    double phase = 0;
    while (!stop.load()) {
      for (int i = 0; i < 256; ++i, phase += 0.05)
        left[i] = right[i] = static_cast<float>(0.9 * std::sin(phase));
      host.Process(e, left, right);
      for (float s : left)
        if (!std::isfinite(s)) finite = false;
    }
  });

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  unsigned n = 0;
  while (std::chrono::steady_clock::now() < until) {
    ++n;
    // Indices cycle through 0 to 37 while values step through hundredths: n = 3 writes 0.11 to
    // parameter 3.
    e->setParameter(e, static_cast<VstInt32>(n % 38), static_cast<float>((n * 37) % 100) / 100.0f);
    (void)e->getParameter(e, static_cast<VstInt32>((n + 5) % 38));
    host.ParamText(e, effGetParamDisplay, static_cast<VstInt32>(n % 38));
    host.ParamText(e, effGetParamName, static_cast<VstInt32>(n % 38));
    if (n % 16 == 0) {
      void* chunk = nullptr;
      const VstIntPtr size = host.Dispatch(e, effGetChunk, 0, 0, &chunk);
      if (size > 0 && chunk) {
        std::vector<char> copy(static_cast<char*>(chunk), static_cast<char*>(chunk) + size);
        host.Dispatch(e, effSetChunk, 0, size, copy.data());
      }
    }
    if (n % 1000 == 0) host.ClearCalls();
  }
  // Without stop the join would never return; reading finite after it includes the last block.
  stop = true;
  audio.join();
  EXPECT_TRUE(finite.load());
}
