// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the engine's audio path through CPluginDSP::Process: stereo,
// 44.1 kHz. Counters per benchmark:
//   realtime_factor  seconds of audio processed per second of CPU time
//   ns_per_section   CPU nanoseconds per second-order section per channel and
//                    oversampled sample (sections: the active bands, the low
//                    cut and both anti-alias filters' sections)
// The "/reference" variants force the straightforward per-filter path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Automation.h"
#include "CpuTime.h"
#include "engine/PluginDSP.h"
#include "engine/chain/ChainKernel.h"
#include "engine/params/ParameterModel.h"

namespace {

using Mavix::Chain::eKernelPath;

constexpr float k_fRate = 44100.0f;

struct SSetup {
  bool bBandsActive;
  int nOversamplingIndex;
  bool bHighQuality;
  bool bLowCut;
  int nBlock = 512;
};

enum class eInput { Tone, Noise, BurstThenSilence };

void _Configure(Mavix::CPluginDSP& a_rDsp, const SSetup& a_s) {
  a_rDsp.SampleRateSet(k_fRate);
  a_rDsp.MaxBlockSizeSet(a_s.nBlock);
  if (a_s.bBandsActive) {
    // +6 and -6 dB alternately under the narrow range.
    for (int b = 0; b < 32; ++b) a_rDsp.ParamStore(Mavix::TAG_BAND_FIRST + b, b % 2 == 0 ? 1.0f : 0.0f, true);
  }
  a_rDsp.ParamStore(Mavix::TAG_OVERSAMPLING, float(a_s.nOversamplingIndex), false);
  a_rDsp.ParamStore(Mavix::TAG_HIGH_QUALITY, a_s.bHighQuality ? 1.0f : 0.0f, true);
  a_rDsp.ParamStore(Mavix::TAG_LOW_CUT, a_s.bLowCut ? 1.0f : 0.0f, true);
}

int _SectionsPerSample(const SSetup& a_s) {
  int n = (a_s.bBandsActive ? 32 : 0) + (a_s.bLowCut ? 1 : 0);
  if (a_s.nOversamplingIndex > 0) n += 2 * (a_s.bHighQuality ? 16 : 2);
  return n;
}

void _Process(benchmark::State& a_rState, SSetup a_s, eKernelPath a_ePath, eInput a_eInput, bool a_bAutomation) {
  if (!Mavix::Chain::PathAvailable(a_ePath)) {
    a_rState.SkipWithError("path not available on this processor");
    return;
  }
  Mavix::Chain::PathForce(a_ePath);
  Mavix::CPluginDSP dsp;
  _Configure(dsp, a_s);
  const int nBlock = a_s.nBlock;
  // Four seconds of input, repeated; the burst is its first 50 ms.
  const size_t nCycle = size_t(4 * k_fRate) / size_t(nBlock) * size_t(nBlock);
  std::vector<float> source(nCycle, 0.0f);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  for (size_t i = 0; i < nCycle; ++i) {
    if (a_eInput == eInput::Tone)
      source[i] = 0.25f * std::sin(0.0712f * float(i));
    else if (a_eInput == eInput::Noise || i < size_t(0.05f * k_fRate))
      source[i] = noise(rng);
  }
  std::vector<float> left(nBlock), right(nBlock);
  float* apf[2] = {left.data(), right.data()};
  size_t nPosition = 0;
  long nBlocks = 0;
  const MavixBench::CAutomation automation;
  // The host copies each input into its output before processing in place.
  auto block = [&] {
    std::memcpy(left.data(), source.data() + nPosition, sizeof(float) * nBlock);
    std::memcpy(right.data(), source.data() + nPosition, sizeof(float) * nBlock);
    nPosition = (nPosition + nBlock) % nCycle;
    if (a_bAutomation) automation.Step(dsp, nBlocks);
    ++nBlocks;
    dsp.Process(apf, 2, nBlock);
  };
  // Let every glide reach its target first.
  for (int i = 0; i < 200; ++i) block();
  const double fCpuStart = MavixBench::CpuSeconds();
  for (auto _ : a_rState) {
    block();
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  const double fCpu = MavixBench::CpuSeconds() - fCpuStart;
  Mavix::Chain::PathForceClear();
  const double fFrames = double(a_rState.iterations()) * nBlock;
  a_rState.counters["realtime_factor"] = fCpu > 0 ? fFrames / k_fRate / fCpu : 0.0;
  const int nFactor = 1 << a_s.nOversamplingIndex;
  const double fSectionSamples = fFrames * nFactor * _SectionsPerSample(a_s) * 2.0;
  a_rState.counters["ns_per_section"] = fSectionSamples > 0 ? fCpu * 1e9 / fSectionSamples : 0.0;
}

constexpr eKernelPath k_eBest = eKernelPath::Avx512;

void _Static(benchmark::State& a_rState, SSetup a_s, eKernelPath a_ePath) {
  // The widest path this processor has, unless a narrower one is asked for.
  eKernelPath e = a_ePath;
  if (e == k_eBest) e = Mavix::Chain::PathActive();
  _Process(a_rState, a_s, e, eInput::Tone, false);
}

const SSetup k_defaults{false, 0, false, false};
const SSetup k_x1{true, 0, false, false};
const SSetup k_x1Block64{true, 0, false, false, 64};
const SSetup k_x2Order4{true, 1, false, false};
const SSetup k_x4Hq{true, 2, true, false};
const SSetup k_x8HqLowCut{true, 3, true, true};

// The configurations of the performance targets, on the fastest path and on
// each narrower one for comparison.
BENCHMARK_CAPTURE(_Static, defaults_x1, k_defaults, k_eBest);
BENCHMARK_CAPTURE(_Static, bands32_x1, k_x1, k_eBest);
BENCHMARK_CAPTURE(_Static, bands32_x2_order4, k_x2Order4, k_eBest);
BENCHMARK_CAPTURE(_Static, bands32_x4_hq, k_x4Hq, k_eBest);
BENCHMARK_CAPTURE(_Static, bands32_x8_hq_lowcut, k_x8HqLowCut, k_eBest);
BENCHMARK_CAPTURE(_Static, bands32_x1/avx2, k_x1, eKernelPath::Avx2);
BENCHMARK_CAPTURE(_Static, bands32_x8_hq_lowcut/avx2, k_x8HqLowCut, eKernelPath::Avx2);
BENCHMARK_CAPTURE(_Static, bands32_x1/sse2, k_x1, eKernelPath::Sse2);
BENCHMARK_CAPTURE(_Static, bands32_x8_hq_lowcut/sse2, k_x8HqLowCut, eKernelPath::Sse2);
BENCHMARK_CAPTURE(_Static, bands32_x1/reference, k_x1, eKernelPath::Reference);
BENCHMARK_CAPTURE(_Static, bands32_x8_hq_lowcut/reference, k_x8HqLowCut, eKernelPath::Reference);

// Silence after a loud burst must cost no more than noise: no slow stretch
// while the filters decay towards zero.
void _Decay(benchmark::State& a_rState, SSetup a_s, eInput a_eInput) {
  _Process(a_rState, a_s, Mavix::Chain::PathActive(), a_eInput, false);
}
BENCHMARK_CAPTURE(_Decay, noise_x1, k_x1, eInput::Noise);
BENCHMARK_CAPTURE(_Decay, burst_then_silence_x1, k_x1, eInput::BurstThenSilence);
BENCHMARK_CAPTURE(_Decay, noise_x8_hq_lowcut, k_x8HqLowCut, eInput::Noise);
BENCHMARK_CAPTURE(_Decay, burst_then_silence_x8_hq_lowcut, k_x8HqLowCut, eInput::BurstThenSilence);

// Every band gain and the input gain set anew before every block, next to the
// same configuration with fixed parameters.
void _Automation(benchmark::State& a_rState, SSetup a_s, bool a_bAutomation) {
  _Process(a_rState, a_s, Mavix::Chain::PathActive(), eInput::Tone, a_bAutomation);
}
BENCHMARK_CAPTURE(_Automation, static_x1_block512, k_x1, false);
BENCHMARK_CAPTURE(_Automation, automated_x1_block512, k_x1, true);
BENCHMARK_CAPTURE(_Automation, static_x1_block64, k_x1Block64, false);
BENCHMARK_CAPTURE(_Automation, automated_x1_block64, k_x1Block64, true);
BENCHMARK_CAPTURE(_Automation, static_x8_hq_lowcut_block512, k_x8HqLowCut, false);
BENCHMARK_CAPTURE(_Automation, automated_x8_hq_lowcut_block512, k_x8HqLowCut, true);

}  // namespace

BENCHMARK_MAIN();
