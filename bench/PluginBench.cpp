// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in as a host runs it: the built module loaded with dlopen and
// driven through the effect record's processing entry point, stereo,
// 44.1 kHz, blocks of 512, all 32 bands alternating +6 and -6 dB.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CpuTime.h"
#include "PluginHost.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

namespace {

struct SConfiguration {
  bool bBands;
  float fOversampling;  // host value: index / 3
  bool bHighQuality;
  bool bLowCut;
};

// Sets the plug-in up once, runs it untimed until it is steady, then times nothing but the
// processing calls, so neither loading nor parameter changes enter the counters.
void _ThroughTheRecord(benchmark::State& a_rState, SConfiguration a_c) {
  constexpr int k_nBlock = 512;
  constexpr float k_fRate = 44100.0f;
  MavixTest::CPluginHost host;
  AEffect* e = host.Create();
  host.Prepare(e, k_fRate, k_nBlock);
  // Without bBands the condition fails at once and the bands keep the values the plug-in starts
  // with.
  for (int i = 0; a_c.bBands && i < 32; ++i) e->setParameter(e, i, i % 2 == 0 ? 1.0f : 0.0f);
  e->setParameter(e, HostIndex::OVERSAMPLING, a_c.fOversampling);
  e->setParameter(e, HostIndex::HIGH_QUALITY, a_c.bHighQuality ? 1.0f : 0.0f);
  e->setParameter(e, HostIndex::LOW_CUT, a_c.bLowCut ? 1.0f : 0.0f);

  // Output has its own buffers, so each call gets the same input rather than the previous result.
  // 512 samples of 997 Hz are about 11.6 periods, so the repeated block jumps in phase at each
  // boundary.
  std::vector<float> left(k_nBlock), right(k_nBlock), outLeft(k_nBlock), outRight(k_nBlock);
  for (int i = 0; i < k_nBlock; ++i)
    left[i] = right[i] = 0.25f * std::sin(2.0f * 3.14159265f * 997.0f * float(i) / k_fRate);
  float* in[2] = {left.data(), right.data()};
  float* out[2] = {outLeft.data(), outRight.data()};
  // 100 blocks are 51200 frames, about 1.16 s of audio.
  for (int i = 0; i < 100; ++i) e->processReplacing(e, in, out, k_nBlock);  // glides settle

  long nBlocks = 0;
  const double fStart = MavixBench::CpuSeconds();
  for (auto _ : a_rState) {
    e->processReplacing(e, in, out, k_nBlock);
    benchmark::DoNotOptimize(outLeft.data());
    ++nBlocks;
  }
  const double fCpu = MavixBench::CpuSeconds() - fStart;
  const double fAudio = double(nBlocks) * k_nBlock / k_fRate;
  // A factor of 200 means one second of audio took 5 ms of CPU time; 0 stands for a clock that did
  // not advance.
  a_rState.counters["realtime_factor"] = fCpu > 0 ? fAudio / fCpu : 0.0;
  // Divided by frames, so the figure covers both channels together.
  a_rState.counters["ns_per_stereo_frame"] = fCpu * 1e9 / (double(nBlocks) * k_nBlock);
}

BENCHMARK_CAPTURE(_ThroughTheRecord, defaults_x1, SConfiguration{false, 0.0f, false, false});
BENCHMARK_CAPTURE(_ThroughTheRecord, bands32_x1, SConfiguration{true, 0.0f, false, false});
// 1/3 is index 1, the x2 setting; 2/3 and 1 below give x4 and x8.
BENCHMARK_CAPTURE(_ThroughTheRecord, bands32_x2_order4, SConfiguration{true, 1.0f / 3, false, false});
BENCHMARK_CAPTURE(_ThroughTheRecord, bands32_x4_hq, SConfiguration{true, 2.0f / 3, true, false});
BENCHMARK_CAPTURE(_ThroughTheRecord, bands32_x8_hq_lowcut, SConfiguration{true, 1.0f, true, true});

}  // namespace

BENCHMARK_MAIN();
