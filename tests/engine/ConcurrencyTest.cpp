// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/PluginDSP.h"

namespace {

// The host and editor threads store parameters, update the indicator and read
// the processing rate (as the editor does for its curve) while the audio
// thread processes; run under -fsanitize=thread this shows that every shared
// field is accessed safely.
TEST(Threads, StoringWhileProcessing) {
  Mavix::CPluginDSP dsp;
  dsp.SampleRateSet(44100.0f);
  dsp.MaxBlockSizeSet(256);
  std::atomic<bool> bDone{false};
  std::thread editor([&] {
    for (int i = 0; i < 20000 && !bDone.load(); ++i) {
      const float v = float(i % 11) / 10.0f;
      dsp.ParamStore(Mavix::TAG_FIRST + i % Mavix::TAG_COUNT, v, true);
      dsp.ParamStore(Mavix::TAG_OVERSAMPLING, float(i % 4), false);
      dsp.IndicationUpdate();
      char sz[16];
      dsp.ParamDisplayWrite(Mavix::TAG_FIRST + i % Mavix::TAG_COUNT, sz);
      (void)dsp.ParamLoad(Mavix::TAG_INDICATOR, true);
      (void)dsp.ProcessingHostRate();
      (void)dsp.ProcessingFactor();
    }
  });
  std::vector<float> left(256), right(256);
  float* apf[2] = {left.data(), right.data()};
  for (int nBlock = 0; nBlock < 200; ++nBlock) {
    for (int i = 0; i < 256; ++i) left[i] = right[i] = 0.9f * std::sin(0.05f * float(i + 256 * nBlock));
    dsp.Process(apf, 2, 256);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(left[i]));
  }
  bDone = true;
  editor.join();
}

}  // namespace
