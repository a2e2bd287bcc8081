// SPDX-License-Identifier: GPL-3.0-or-later
// Audio through the record: the copy into the host's outputs, in-place
// blocks, zero-length and malformed blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GlideScenario.h"
#include "PluginHost.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

using MavixTest::CPluginHost;

namespace {

// Repeatable noise: the same seed gives the same samples on every run. The generator relies on
// unsigned wrap-around, and the shift drops the low bits, which repeat soonest. The remainder
// gives -10000 to 9999, so samples stay within about -0.83 to 0.83.
std::vector<float> Noise(size_t n, unsigned seed) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    v[i] = static_cast<float>(static_cast<int>(seed >> 8) % 20000 - 10000) / 12000.0f;
  }
  return v;
}

class Processing : public ::testing::Test {
 protected:
  void SetUp() override {
    effect = host.Create();
    ASSERT_NE(effect, nullptr);
    host.Prepare(effect, 44100.0f, 512);
  }
  CPluginHost host;
  AEffect* effect = nullptr;
};

}  // namespace

// With every parameter at its default the path must be an exact copy, hence the comparison without
// tolerance.
TEST_F(Processing, DefaultsPassTheInputBitForBitAtEveryBlockSize) {
  for (int frames : {1, 64, 100, 511, 512}) {
    const auto left = Noise(frames, 1), right = Noise(frames, 2);
    // 9.0 lies outside the noise's range, so a sample the plug-in failed to write cannot match the
    // input.
    std::vector<float> outL(frames, 9.0f), outR(frames, 9.0f);
    float* in[2] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
    float* out[2] = {outL.data(), outR.data()};
    effect->processReplacing(effect, in, out, frames);
    EXPECT_EQ(outL, left) << frames;
    EXPECT_EQ(outR, right) << frames;
  }
}

// Two instances get the same settings and the same blocks, one in place and one with separate
// outputs. Filter state carries over from block to block, so a difference could build up; twenty
// blocks give it time to show.
TEST_F(Processing, InPlaceEqualsSeparateBuffers) {
  CPluginHost& h = host;
  AEffect* twin = h.Create();
  h.Prepare(twin, 44100.0f, 512);
  for (AEffect* e : {effect, twin}) {
    e->setParameter(e, HostIndex::Band(10), 0.9f);
    e->setParameter(e, HostIndex::Band(25), 0.1f);
  }
  for (int block = 0; block < 20; ++block) {
    auto left = Noise(512, 10 + block), right = Noise(512, 50 + block);
    std::vector<float> outL(512), outR(512);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outL.data(), outR.data()};
    // The twin has to run first, because the in-place call below overwrites left and right with
    // its output.
    twin->processReplacing(twin, in, out, 512);
    h.Process(effect, left, right);
    ASSERT_EQ(left, outL);
    ASSERT_EQ(right, outR);
  }
}

// The outputs are filled with -1 and must still hold it after a count of 0, a count of -8, and a
// null input or output array with a valid count.
TEST_F(Processing, ZeroAndNegativeFrameCountsTouchNothing) {
  std::vector<float> in(8, 0.25f), out(8, -1.0f);
  float* pin[2] = {in.data(), in.data()};
  float* pout[2] = {out.data(), out.data()};
  effect->processReplacing(effect, pin, pout, 0);
  effect->processReplacing(effect, pin, pout, -8);
  EXPECT_EQ(out, std::vector<float>(8, -1.0f));
  effect->processReplacing(effect, nullptr, pout, 8);
  effect->processReplacing(effect, pin, nullptr, 8);
  EXPECT_EQ(out, std::vector<float>(8, -1.0f));
}

TEST_F(Processing, TheBoostedBandIsAudible) {
  effect->setParameter(effect, HostIndex::BAND_1000_HZ, 1.0f);  // +6 dB
  // Let the glide settle, then measure a 1 kHz sine's gain.
  std::vector<float> l(512), r(512);
  // The phase runs on across blocks; restarting it for each block would put a jump into the sine
  // and disturb the peak.
  double phase = 0, peak = 0;
  for (int block = 0; block < 60; ++block) {
    for (int i = 0; i < 512; ++i, phase += 2 * M_PI * 1000.0 / 44100.0)
      l[i] = r[i] = static_cast<float>(0.25 * std::sin(phase));
    host.Process(effect, l, r);
    // 60 blocks of 512 frames last about 0.7 s at 44.1 kHz. Only the last ten count, about 116
    // periods of the tone. Processing is in place, so l now holds the output; +6 dB should lift
    // its peak from 0.25 to about 0.5.
    if (block >= 50)
      for (float s : l) peak = std::max(peak, static_cast<double>(std::fabs(s)));
  }
  EXPECT_NEAR(20 * std::log10(peak / 0.25), 6.0, 0.05);
}

// A bypass switch and an input gain glide move sample by sample at every
// common block size; a fade that moved once per block jumped by over 95 % of
// the mix at blocks of 8192.
TEST(ProcessingGlides, BypassAndInputGainMoveSampleBySampleAtEveryBlockSize) {
  CPluginHost host;
  for (int nBlock : MavixTest::k_anGlideBlocks) {
    SCOPED_TRACE("blocks of " + std::to_string(nBlock));
    // A fresh instance for each block size, so that no glide or setting from the previous size
    // carries over.
    AEffect* e = host.Create();
    ASSERT_NE(e, nullptr);
    host.Prepare(e, 44100.0f, nBlock);
    const MavixTest::SGlideDriver driver{
        [&](std::vector<float>& a_rLeft, std::vector<float>& a_rRight, int a_nBlock) {
          // Each call takes a full block from position i, so the buffer length must be a multiple
          // of the block size, or the last call would run past the end.
          for (size_t i = 0; i < a_rLeft.size(); i += size_t(a_nBlock))
            host.Process(e, &a_rLeft[i], &a_rRight[i], a_nBlock);
        },
        [&](bool a_bBypass) { e->setParameter(e, HostIndex::BYPASS, a_bBypass ? 1.0f : 0.0f); },
        [&](float a_fFactor) { e->setParameter(e, HostIndex::INPUT_GAIN, a_fFactor / 2.0f); }};
    // The driver gives gain as a factor and halves it for the host's range, so factor 1 is sent as
    // 0.5.
    MavixTest::GlidesExpectSmooth(driver, nBlock, 44100.0);
    host.Close(e);
  }
}
