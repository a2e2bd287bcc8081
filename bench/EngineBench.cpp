// Cost of the engine's audio path through CPluginDSP::Process: stereo,
// 44.1 kHz, blocks of 512 frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/PluginDSP.h"

namespace {

constexpr float k_fRate = 44100.0f;
constexpr int k_nBlock = 512;

struct SSetup {
  bool bBandsActive;
  int nOversamplingIndex;
  bool bHighQuality;
  bool bLowCut;
};

double _CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void _Configure(Mavix::CPluginDSP& a_rDsp, const SSetup& a_s) {
  a_rDsp.SampleRateSet(k_fRate);
  a_rDsp.MaxBlockSizeSet(k_nBlock);
  if (a_s.bBandsActive) {
    // +6 and -6 dB alternately under the narrow range.
    for (int b = 0; b < 32; ++b) a_rDsp.ParamStore(Mavix::TAG_BAND_FIRST + b, b % 2 == 0 ? 1.0f : 0.0f, true);
  }
  a_rDsp.ParamStore(Mavix::TAG_OVERSAMPLING, float(a_s.nOversamplingIndex), false);
  a_rDsp.ParamStore(Mavix::TAG_HIGH_QUALITY, a_s.bHighQuality ? 1.0f : 0.0f, true);
  a_rDsp.ParamStore(Mavix::TAG_LOW_CUT, a_s.bLowCut ? 1.0f : 0.0f, true);
}

void _Process(benchmark::State& a_rState, SSetup a_s) {
  Mavix::CPluginDSP dsp;
  _Configure(dsp, a_s);
  std::vector<float> source(k_nBlock), left(k_nBlock), right(k_nBlock);
  for (int i = 0; i < k_nBlock; ++i) source[i] = 0.25f * std::sin(0.0712f * float(i));
  float* apf[2] = {left.data(), right.data()};
  // The host copies each input into its output before processing in place.
  auto block = [&] {
    std::memcpy(left.data(), source.data(), sizeof(float) * k_nBlock);
    std::memcpy(right.data(), source.data(), sizeof(float) * k_nBlock);
    dsp.Process(apf, 2, k_nBlock);
  };
  // Let every glide reach its target first.
  for (int i = 0; i < 100; ++i) block();
  const double fCpuStart = _CpuSeconds();
  for (auto _ : a_rState) {
    block();
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  const double fCpu = _CpuSeconds() - fCpuStart;
  const double fFrames = double(a_rState.iterations()) * k_nBlock;
  a_rState.counters["ns_per_frame"] = fFrames > 0 ? fCpu * 1e9 / fFrames : 0.0;
  // Seconds of audio processed per second of CPU time.
  a_rState.counters["realtime_factor"] = fCpu > 0 ? fFrames / k_fRate / fCpu : 0.0;
}

BENCHMARK_CAPTURE(_Process, defaults, SSetup{false, 0, false, false});
BENCHMARK_CAPTURE(_Process, bands32_x1, SSetup{true, 0, false, false});
BENCHMARK_CAPTURE(_Process, bands32_x2_order4, SSetup{true, 1, false, false});
BENCHMARK_CAPTURE(_Process, bands32_x8_hq_lowcut, SSetup{true, 3, true, true});

}  // namespace

BENCHMARK_MAIN();
