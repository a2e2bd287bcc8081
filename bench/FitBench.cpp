// SPDX-License-Identifier: GPL-3.0-or-later
// The fit of the 32 bands to a target: a headphone-style correction at
// 48 kHz, without oversampling and at 8x with High Quality.
#include <benchmark/benchmark.h>

#include "FitTargets.h"
#include "engine/fit/BandFit.h"

namespace {

void BM_Fit(benchmark::State& a_rState) {
  const Mavix::Fit::CTargetCurve target = FitTest::Curve(FitTest::ReachableTargets()[6]);
  Mavix::Fit::SFitSetup setup;
  setup.nFactor = static_cast<int>(a_rState.range(0));
  setup.bHighQuality = a_rState.range(1) != 0;
  Mavix::Fit::SFitResult result;
  for (auto _ : a_rState) {
    result = Mavix::Fit::BandsFit(target, setup);
    benchmark::DoNotOptimize(result);
  }
  a_rState.counters["iterations"] = result.nIterations;
  a_rState.counters["rms_db"] = result.error.fRmsDb;
  a_rState.counters["max_db"] = result.error.fMaxDb;
}
BENCHMARK(BM_Fit)->Args({1, 0})->Args({8, 1})->ArgNames({"factor", "hq"})->Unit(benchmark::kMillisecond);

}  // namespace
