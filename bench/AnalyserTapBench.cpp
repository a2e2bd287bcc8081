// SPDX-License-Identifier: GPL-3.0-or-later
// What the analyser tap costs the audio path: a block of the engine (stereo,
// 44.1 kHz, 512 frames, all 32 bands alternating +6 and -6 dB) with no editor
// open, which is the path as it was before the tap, and with an open editor's
// ring attached and drained as the editor drains it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/PluginDSP.h"
#include "engine/params/ParameterModel.h"
#include "engine/stages/AnalyserTap.h"

namespace {

constexpr int k_nFrames = 512;

void _Process(benchmark::State& a_rState, bool a_bEditorOpen) {
  Mavix::CPluginDSP dsp;
  dsp.SampleRateSet(44100.0f);
  dsp.MaxBlockSizeSet(k_nFrames);
  for (int b = 0; b < Mavix::BAND_COUNT; ++b) dsp.ParamStore(Mavix::BandTag(b), b % 2 ? 0.75f : 0.25f, true);
  std::vector<float> vLeft(k_nFrames), vRight(k_nFrames);
  for (int i = 0; i < k_nFrames; ++i) vLeft[i] = vRight[i] = static_cast<float>(0.25 * std::sin(0.05 * i));
  float* apf[2] = {vLeft.data(), vRight.data()};
  Mavix::CAnalyserRing ring(1 << 18);
  std::vector<Mavix::SAnalyserFrame> vDrained(k_nFrames);
  if (a_bEditorOpen) dsp.AnalyserTap().Attach(&ring);
  for (auto _ : a_rState) {
    dsp.Process(apf, 2, k_nFrames);
    if (a_bEditorOpen) ring.Read(vDrained.data(), vDrained.size());
    benchmark::DoNotOptimize(vLeft.data());
  }
  if (a_bEditorOpen) dsp.AnalyserTap().Detach();
  a_rState.SetItemsProcessed(a_rState.iterations() * k_nFrames);
}

}  // namespace

BENCHMARK_CAPTURE(_Process, editor_closed, false);
BENCHMARK_CAPTURE(_Process, editor_open, true);

BENCHMARK_MAIN();
