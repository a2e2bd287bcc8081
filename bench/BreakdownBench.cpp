// SPDX-License-Identifier: GPL-3.0-or-later
// Where the time of the fused chain goes: the vector kernel alone, then one by
// one the pieces the product has around it, each a benchmark of its own in the
// same run (stereo, 44.1 kHz, 32 bands alternating +6 / -6 dB, thread CPU time):
//   1_kernel_long    the kernel on the configuration's band sections alone,
//                    in full groups, over stretches of 4096 samples (almost
//                    no fill and drain): the limit of band sections
//   1_kernel_plain   the same with sections that neither round nor carry an
//                    alternating term (the anti-alias and low-cut sections
//                    past the first): their limit
//   2_kernel_block   the band sections over one block (fill and drain in
//                    every block)
//   3_kernel_chain   every section of the configuration, grouped as the
//                    fused chain groups them (partly filled groups, mixed
//                    vectors, the hand-over between groups); the label
//                    gives the groups' sizes
//   4_fused_chain    the fused chain with its sections described once:
//                    zero-stuffing and decimation, the subnormal check, the
//                    end-of-block flushes
//   5_engine         the engine's block: the chain described anew, the
//                    non-finite check, meters
//   6_plugin         the plug-in's block: the parameters read and smoothed
//   7_automated      every band gain and the input gain moving every block
//   8_designs        the glides and band redesigns of 7 alone, without
//                    processing: what automation costs at the least (the
//                    bands that moved designed together, CBandDesigns)
//   7_automated_one_by_one, 8_designs_one_by_one
//                    7 and 8 with the bands designed one at a time, as the
//                    reference path designs them
// The sections come from the stage list, designed and described as the
// engine does it. Counters as in EngineBench.cpp (steps 1 and 2 give only ns_per_section);
// "limit_fraction" relates the realtime factor to the one the kernel limits
// of band and of plain sections give for the configuration (the best of 15
// runs of steps 1; for blocks shorter than 512, of step 2, over the block).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Automation.h"
#include "CpuTime.h"
#include "engine/EqualiserEngine.h"
#include "engine/PluginDSP.h"
#include "engine/chain/ChainKernel.h"
#include "engine/chain/FusedChain.h"
#include "engine/params/ParameterModel.h"
#include "engine/stages/BandDesigns.h"
#include "engine/stages/StageList.h"

namespace {

using Mavix::Chain::eKernelPath;
using Mavix::Chain::SSection;

constexpr float k_fRate = 44100.0f;
constexpr int k_nLong = 4096;

struct SConfig {
  int nFactor;
  bool bHighQuality;
  bool bLowCut;
  int nBlock;
};

// The stages designed for the configuration, as the engine designs them.
void _StagesDesign(Mavix::CStageList& a_rStages, const SConfig& a_c) {
  const double fRate = Mavix::OversampledRate(k_fRate, a_c.nFactor);
  for (int ch = 0; ch < 2; ++ch) {
    Mavix::COversampler& os = std::get<Mavix::CUpFilterStage>(a_rStages).Oversampler(ch);
    os.DesignRateSet(k_fRate);
    os.FactorSet(a_c.nFactor);
    os.HighQualitySet(a_c.bHighQuality);
  }
  for (int b = 0; b < 32; ++b)
    std::get<Mavix::CBandsStage>(a_rStages).DesignSet(b, {fRate, b % 2 == 0 ? 1.0 : 0.0, false}, true);
  Mavix::CLowCutStage& rLowCut = std::get<Mavix::CLowCutStage>(a_rStages);
  rLowCut.InSet(a_c.bLowCut);
  if (a_c.bLowCut) rLowCut.Design(fRate);
}

// Describes the chain of the stages as the engine does.
void _ChainDescribe(Mavix::CStageList& a_rStages, Mavix::Chain::CSections& a_rSections) {
  a_rSections.Clear();
  Mavix::StagesAll(a_rStages, [&](auto& a_rStage) { return a_rStage.ChainAppend(a_rStages, a_rSections); });
}

// The configuration's sections in chain order, with their flags, and a term
// on each cascade's first section.
std::vector<SSection> _ChainSections(const SConfig& a_c) {
  Mavix::CStageList stages;
  _StagesDesign(stages, a_c);
  Mavix::Chain::CSections chain(Mavix::Chain::MAX_SECTIONS);
  _ChainDescribe(stages, chain);
  std::vector<SSection> sections(chain.Sections(), chain.Sections() + chain.Count());
  for (SSection& s : sections) {
    if (s.bAlternating) s.afAlternating[0] = s.afAlternating[1] = -1e-8;
  }
  return sections;
}

int _Sections(const SConfig& a_c) { return int(_ChainSections(a_c).size()); }

// The sections that neither round their input nor add a term (the cascades'
// past their first).
int _PlainSections(const SConfig& a_c) {
  int n = 0;
  for (const SSection& s : _ChainSections(a_c)) n += !s.bRoundIn && !s.bAlternating ? 1 : 0;
  return n;
}

// Runs a list of sections in groups of at most a_nGroupMax over pairs of
// samples, grouped as the fused chain groups them.
class CKernelRun {
 public:
  CKernelRun(std::vector<SSection> a_sections, int a_nGroupMax, int a_nSamples)
      : _sections(std::move(a_sections)),
        _states(4 * _sections.size(), 0.0),
        _in(2 * a_nSamples),
        _a(2 * a_nSamples),
        _b(2 * a_nSamples),
        _nSamples(a_nSamples) {
    _nGroups = Mavix::Chain::GroupsPlan(_sections.data(), int(_sections.size()), a_nGroupMax, _anGroupSizes);
    for (int i = 0; i < a_nSamples; ++i)
      _in[2 * i] = _in[2 * i + 1] = double(0.25f * std::sin(0.0712f * float(i)));
  }

  void Run(Mavix::Chain::FnGroupRun a_pfnRun) {
    const double* pfSource = _in.data();
    double* apfTarget[2] = {_a.data(), _b.data()};
    int nTarget = 0;
    for (int nGroup = 0, nFirst = 0; nGroup < _nGroups; nFirst += _anGroupSizes[nGroup++]) {
      Mavix::Chain::SGroupJob job;
      job.pSections = _sections.data() + nFirst;
      job.nSections = _anGroupSizes[nGroup];
      job.pfStateIn = job.pfStateOut = _states.data() + 4 * nFirst;
      job.pfIn = pfSource;
      job.pfOut = apfTarget[nTarget];
      job.nSamples = _nSamples;
      job.pPrepared = _prepared[size_t(nGroup)].a;
      job.eArrange = _eArrange;
      a_pfnRun(job);
      pfSource = apfTarget[nTarget];
      nTarget ^= 1;
    }
    _eArrange = Mavix::Chain::ePrepare::Nothing;
    benchmark::DoNotOptimize(pfSource[0]);
  }

  // The sizes of the groups, as "16+32+16".
  std::string Groups() const {
    std::string s;
    for (int n = 0; n < _nGroups; ++n) s += (n > 0 ? "+" : "") + std::to_string(_anGroupSizes[n]);
    return s;
  }

 private:
  struct alignas(Mavix::Chain::PREPARED_ALIGNMENT) SPrepared {
    unsigned char a[Mavix::Chain::PREPARED_BYTES];
  };

  std::vector<SSection> _sections;
  std::vector<double> _states, _in, _a, _b;
  int _nSamples;
  int _anGroupSizes[Mavix::Chain::MAX_GROUPS] = {};
  int _nGroups = 0;
  std::vector<SPrepared> _prepared = std::vector<SPrepared>(Mavix::Chain::MAX_GROUPS);
  Mavix::Chain::ePrepare _eArrange = Mavix::Chain::ePrepare::Everything;
};

// Times a_fnBlock, which processes a_fFramesPerCall host frames per call.
void _Time(benchmark::State& a_rState, const std::function<void()>& a_fnBlock, double a_fFramesPerCall,
           double a_fSectionSamplesPerFrame, double a_fLimitNsPerFrame) {
  for (int i = 0; i < 50; ++i) a_fnBlock();
  const double fCpuStart = MavixBench::CpuSeconds();
  for (auto _ : a_rState) a_fnBlock();
  const double fCpu = MavixBench::CpuSeconds() - fCpuStart;
  const double fFrames = double(a_rState.iterations()) * a_fFramesPerCall;
  const double fRealtime = fCpu > 0 ? fFrames / k_fRate / fCpu : 0.0;
  // The kernel steps run a group of their own size, not the configuration.
  if (a_fLimitNsPerFrame >= 0) a_rState.counters["realtime_factor"] = fRealtime;
  a_rState.counters["ns_per_section"] = fCpu * 1e9 / (fFrames * a_fSectionSamplesPerFrame);
  if (a_fLimitNsPerFrame > 0) a_rState.counters["limit_fraction"] = fRealtime * a_fLimitNsPerFrame * 1e-9 * k_fRate;
}

// ns of CPU time per section and channel-sample of the kernel on full groups
// of band sections (or of plain sections) over stretches of a_nSamples.
double _KernelLimit(eKernelPath a_ePath, bool a_bBands, int a_nSamples) {
  const int nMax = std::min(32, Mavix::Chain::GroupSectionsMax(a_ePath));
  std::vector<SSection> sections = _ChainSections({1, false, false, 0});
  sections.resize(size_t(nMax));
  if (!a_bBands) {
    for (SSection& s : sections) s.bRoundIn = s.bFlush = false;
  }
  CKernelRun run(sections, nMax, a_nSamples);
  const Mavix::Chain::FnGroupRun pfnRun = Mavix::Chain::GroupRunner(a_ePath);
  const int nCalls = std::max(1, 2 * k_nLong * 20 / a_nSamples);
  for (int i = 0; i < nCalls; ++i) run.Run(pfnRun);
  double fBest = 1e300;
  // Best of several short runs: the limit is what the processor can do.
  for (int r = 0; r < 15; ++r) {
    const double fStart = MavixBench::CpuSeconds();
    for (int i = 0; i < nCalls; ++i) run.Run(pfnRun);
    fBest = std::min(fBest, (MavixBench::CpuSeconds() - fStart) / (double(nCalls) * a_nSamples * nMax * 2.0) * 1e9);
  }
  return fBest;
}

// ns per host frame that the configuration costs at the kernel limits: over
// long stretches for blocks of 512 and more, over the block itself (with its
// fill and drain) for shorter ones.
double _LimitNsPerFrame(eKernelPath a_ePath, const SConfig& a_c) {
  static double s_afLimit[4][2][2] = {};
  const bool bShort = a_c.nBlock < 512;
  double(&rLimit)[2] = s_afLimit[int(a_ePath)][bShort ? 1 : 0];
  const int nSamples = bShort ? a_c.nFactor * a_c.nBlock : k_nLong;
  if (rLimit[0] == 0.0)
    rLimit[0] = _KernelLimit(a_ePath, true, nSamples), rLimit[1] = _KernelLimit(a_ePath, false, nSamples);
  const int nPlain = _PlainSections(a_c);
  const int nBand = _Sections(a_c) - nPlain;
  return 2.0 * a_c.nFactor * (nBand * rLimit[0] + nPlain * rLimit[1]);
}

void _PluginConfigure(Mavix::CPluginDSP& a_rDsp, const SConfig& a_c) {
  a_rDsp.SampleRateSet(k_fRate);
  a_rDsp.MaxBlockSizeSet(a_c.nBlock);
  for (int b = 0; b < 32; ++b) a_rDsp.ParamStore(Mavix::TAG_BAND_FIRST + b, b % 2 == 0 ? 1.0f : 0.0f, true);
  int nIndex = 0;
  while ((1 << nIndex) < a_c.nFactor) ++nIndex;
  a_rDsp.ParamStore(Mavix::TAG_OVERSAMPLING, float(nIndex), false);
  a_rDsp.ParamStore(Mavix::TAG_HIGH_QUALITY, a_c.bHighQuality ? 1.0f : 0.0f, true);
  a_rDsp.ParamStore(Mavix::TAG_LOW_CUT, a_c.bLowCut ? 1.0f : 0.0f, true);
}

enum class eStep {
  KernelLong,
  KernelPlain,
  KernelBlock,
  KernelChain,
  FusedChain,
  Engine,
  Plugin,
  Automated,
  Designs,
  AutomatedOneByOne,
  DesignsOneByOne
};

void _Breakdown(benchmark::State& a_rState, SConfig a_c, eStep a_eStep, eKernelPath a_ePath) {
  if (a_ePath == eKernelPath::Avx512) a_ePath = Mavix::Chain::PathActive();
  if (!Mavix::Chain::PathAvailable(a_ePath) || a_ePath == eKernelPath::Reference) {
    a_rState.SkipWithError("path not available on this processor");
    return;
  }
  const Mavix::Chain::FnGroupRun pfnRun = Mavix::Chain::GroupRunner(a_ePath);
  const int nMax = std::min(32, Mavix::Chain::GroupSectionsMax(a_ePath));
  const double fLimit = _LimitNsPerFrame(a_ePath, a_c);
  const int nSamples = a_c.nFactor * a_c.nBlock;
  switch (a_eStep) {
    case eStep::KernelLong:
    case eStep::KernelPlain:
    case eStep::KernelBlock: {
      std::vector<SSection> sections = _ChainSections({1, false, false, 0});
      sections.resize(size_t(nMax));
      if (a_eStep == eStep::KernelPlain) {
        for (SSection& s : sections) s.bRoundIn = s.bFlush = false;
      }
      const int n = a_eStep == eStep::KernelBlock ? nSamples : k_nLong;
      CKernelRun run(sections, nMax, n);
      _Time(a_rState, [&] { run.Run(pfnRun); }, double(n), 2.0 * nMax, -1.0);
      return;
    }
    case eStep::KernelChain: {
      CKernelRun run(_ChainSections(a_c), Mavix::Chain::GroupSectionsMax(a_ePath), nSamples);
      a_rState.SetLabel("groups " + run.Groups());
      _Time(a_rState, [&] { run.Run(pfnRun); }, a_c.nBlock, 2.0 * a_c.nFactor * _Sections(a_c), fLimit);
      return;
    }
    default:
      break;
  }
  Mavix::Chain::PathForce(a_ePath);
  if (a_eStep == eStep::AutomatedOneByOne || a_eStep == eStep::DesignsOneByOne) {
    Mavix::BandDesignsPathForce(eKernelPath::Reference);
    a_eStep = a_eStep == eStep::AutomatedOneByOne ? eStep::Automated : eStep::Designs;
  }
  std::vector<float> source(size_t(a_c.nBlock) * 64);
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0.25f * std::sin(0.0712f * float(i));
  std::vector<float> left(a_c.nBlock), right(a_c.nBlock);
  float* apf[2] = {left.data(), right.data()};
  size_t nPosition = 0;
  long nBlocks = 0;
  auto input = [&] {
    std::copy_n(source.data() + nPosition, a_c.nBlock, left.data());
    std::copy_n(source.data() + nPosition, a_c.nBlock, right.data());
    nPosition = (nPosition + size_t(a_c.nBlock)) % source.size();
  };
  const double fSectionSamples = 2.0 * a_c.nFactor * _Sections(a_c);
  if (a_eStep == eStep::FusedChain) {
    Mavix::CStageList stages;
    _StagesDesign(stages, a_c);
    auto chain = std::make_unique<Mavix::CFusedChain>(Mavix::Chain::MAX_SECTIONS);
    _ChainDescribe(stages, chain->Sections());
    _Time(a_rState, [&] {
      input();
      chain->Process(1.0f, a_c.nFactor, apf, a_c.nBlock, a_ePath);
    }, a_c.nBlock, fSectionSamples, fLimit);
  } else if (a_eStep == eStep::Designs) {
    Mavix::CEqualiserEngine engine;
    engine.SampleRateSet(k_fRate);
    engine.BlockSizeSet(a_c.nBlock);
    engine.OversamplingSet(a_c.nFactor);
    const MavixBench::CAutomation automation;
    _Time(a_rState, [&] {
      for (int b = 0; b < 32; ++b) engine.BandGainSet(b, automation.Band(nBlocks, b));
      engine.InputGainSet(automation.Input(nBlocks));
      engine.BandDesignsUpdate();
      ++nBlocks;
      benchmark::DoNotOptimize(engine);
    }, a_c.nBlock, fSectionSamples, 0.0);
  } else if (a_eStep == eStep::Engine) {
    Mavix::CEqualiserEngine engine;
    engine.SampleRateSet(k_fRate);
    engine.BlockSizeSet(a_c.nBlock);
    engine.OversamplingSet(a_c.nFactor);
    engine.HighQualitySet(a_c.bHighQuality);
    engine.LowCutSet(a_c.bLowCut);
    for (int b = 0; b < 32; ++b) engine.BandGainSet(b, b % 2 == 0 ? 1.0f : 0.0f);
    // Let every glide reach its target.
    for (int i = 0; i < 200; ++i) {
      for (int b = 0; b < 32; ++b) engine.BandGainSet(b, b % 2 == 0 ? 1.0f : 0.0f);
      engine.InputGainSet(Mavix::ParamModel::UNITY);
    }
    _Time(a_rState, [&] {
      input();
      engine.Process(apf, 2, a_c.nBlock);
    }, a_c.nBlock, fSectionSamples, fLimit);
  } else {
    Mavix::CPluginDSP dsp;
    _PluginConfigure(dsp, a_c);
    const bool bAutomated = a_eStep == eStep::Automated;
    const MavixBench::CAutomation automation;
    for (int i = 0; i < 200; ++i) dsp.Process(apf, 2, a_c.nBlock);
    _Time(a_rState, [&] {
      input();
      if (bAutomated) automation.Step(dsp, nBlocks);
      ++nBlocks;
      dsp.Process(apf, 2, a_c.nBlock);
    }, a_c.nBlock, fSectionSamples, fLimit);
  }
  Mavix::Chain::PathForceClear();
  Mavix::BandDesignsPathForceClear();
}

constexpr eKernelPath k_eBest = eKernelPath::Avx512;

#define MAVIX_BREAKDOWN(name, config, path)                                                   \
  BENCHMARK_CAPTURE(_Breakdown, name/1_kernel_long, config, eStep::KernelLong, path);         \
  BENCHMARK_CAPTURE(_Breakdown, name/1_kernel_plain, config, eStep::KernelPlain, path);       \
  BENCHMARK_CAPTURE(_Breakdown, name/2_kernel_block, config, eStep::KernelBlock, path);       \
  BENCHMARK_CAPTURE(_Breakdown, name/3_kernel_chain, config, eStep::KernelChain, path);       \
  BENCHMARK_CAPTURE(_Breakdown, name/4_fused_chain, config, eStep::FusedChain, path);         \
  BENCHMARK_CAPTURE(_Breakdown, name/5_engine, config, eStep::Engine, path);                  \
  BENCHMARK_CAPTURE(_Breakdown, name/6_plugin, config, eStep::Plugin, path);                  \
  BENCHMARK_CAPTURE(_Breakdown, name/7_automated, config, eStep::Automated, path);         \
  BENCHMARK_CAPTURE(_Breakdown, name/8_designs, config, eStep::Designs, path)

MAVIX_BREAKDOWN(breakdown_x1_block512, (SConfig{1, false, false, 512}), k_eBest);
MAVIX_BREAKDOWN(breakdown_x1_block64, (SConfig{1, false, false, 64}), k_eBest);
MAVIX_BREAKDOWN(breakdown_x2_order4, (SConfig{2, false, false, 512}), k_eBest);
MAVIX_BREAKDOWN(breakdown_x4_hq, (SConfig{4, true, false, 512}), k_eBest);
MAVIX_BREAKDOWN(breakdown_x8_hq_lowcut, (SConfig{8, true, true, 512}), k_eBest);

#define MAVIX_BREAKDOWN_ONE_BY_ONE(name, config)                                                              \
  BENCHMARK_CAPTURE(_Breakdown, name/7_automated_one_by_one, config, eStep::AutomatedOneByOne, k_eBest); \
  BENCHMARK_CAPTURE(_Breakdown, name/8_designs_one_by_one, config, eStep::DesignsOneByOne, k_eBest)

MAVIX_BREAKDOWN_ONE_BY_ONE(breakdown_x1_block512, (SConfig{1, false, false, 512}));
MAVIX_BREAKDOWN_ONE_BY_ONE(breakdown_x1_block64, (SConfig{1, false, false, 64}));
MAVIX_BREAKDOWN(breakdown_x1_block512/avx2, (SConfig{1, false, false, 512}), eKernelPath::Avx2);
MAVIX_BREAKDOWN(breakdown_x1_block512/sse2, (SConfig{1, false, false, 512}), eKernelPath::Sse2);

}  // namespace
