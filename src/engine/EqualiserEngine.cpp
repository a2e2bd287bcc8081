// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EqualiserEngine.h"

#include <algorithm>
#include <cstring>

#include "engine/chain/FloatEnvironment.h"
#include "engine/stages/BlockRamp.h"
#include "foundation/Assert.h"

namespace Mavix {

namespace {

constexpr float k_fFraction = 0.99f;
constexpr float k_fBypassMs = 250.0f;
constexpr float k_fParameterMs = 100.0f;

}  // namespace

CEqualiserEngine::CEqualiserEngine()
    : _bypassSmoother(k_fBypassMs, k_fBypassMs, k_fFraction, DEFAULT_SAMPLE_RATE),
      _parameterSmoother(k_fParameterMs, k_fParameterMs, k_fFraction, DEFAULT_SAMPLE_RATE) {
  std::fill(std::begin(_afBandGain), std::end(_afBandGain), ParamModel::UNITY);
  // Until the host announces a block size a default capacity serves, so that
  // no block ever allocates.
  for (auto& pfDry : _apfDry) pfDry.reset(new float[DEFAULT_CAPACITY]());
  _nDryCapacity = DEFAULT_CAPACITY;
  BufferReserve(DEFAULT_CAPACITY);
}

int CEqualiserEngine::FramesCapacity() const {
  const CUpFilterStage& rUp = std::get<CUpFilterStage>(_stages);
  return std::min({_nDryCapacity, rUp.Oversampler(0).Capacity(), rUp.Oversampler(1).Capacity()});
}

void CEqualiserEngine::BufferReserve(int a_nFrames) {
  for (int ch = 0; ch < CHANNELS; ++ch) _Oversampler(ch).BufferReserve(a_nFrames);
}

void CEqualiserEngine::_BlockSizeChange(int a_nFrames) {
  if (a_nFrames > _nDryCapacity) {
    _nDryCapacity = a_nFrames;
    for (auto& pfDry : _apfDry) pfDry.reset(new float[a_nFrames]());
  }
  _nBlockLength = a_nFrames;
  const float fStepRate = _fSampleRate / static_cast<float>(a_nFrames);
  _bypassSmoother.RateSet(fStepRate);
  _parameterSmoother.RateSet(fStepRate);
}

void CEqualiserEngine::SampleRateSet(float a_fRate) {
  if (a_fRate == _fSampleRate) return;
  _fSampleRate = a_fRate;
  if (_nBlockLength != 0) {
    const float fStepRate = a_fRate / static_cast<float>(_nBlockLength);
    _bypassSmoother.RateSet(fStepRate);
    _parameterSmoother.RateSet(fStepRate);
  }
  // The designs clear the filters' states: the chain gives them back first.
  _fusedChain.StatesRelease();
  for (int ch = 0; ch < CHANNELS; ++ch) _Oversampler(ch).DesignRateSet(a_fRate);
  _SectionsRateUpdate();
}

void CEqualiserEngine::_OversamplingChange(int a_nFactor) {
  _fusedChain.StatesRelease();
  for (int ch = 0; ch < CHANNELS; ++ch) _Oversampler(ch).FactorSet(a_nFactor);
  _SectionsRateUpdate();
}

void CEqualiserEngine::_LowCutDesign() {
  std::get<CLowCutStage>(_stages).Design(OversampledRate(_fSampleRate, _Oversampler(0).Factor()));
  _bChainStale = true;
}

// Every design at the oversampled rate: the anti-alias filters (designed by
// the oversamplers before this), the low cut and the bands.
void CEqualiserEngine::_SectionsRateUpdate() {
  _bChainStale = true;
  if (std::get<CLowCutStage>(_stages).In()) _LowCutDesign();
  const double fBandRate = OversampledRate(_fSampleRate, _Oversampler(0).Factor());
  for (int b = 0; b < BAND_COUNT; ++b) {
    CBandFilter::SDesign design = std::get<CBandsStage>(_stages).Band(b, 0).Design();
    design.fRate = fBandRate;
    _BandPairDesign(b, design, true);
  }
}

void CEqualiserEngine::_BandPairDesign(int a_nBand, const CBandFilter::SDesign& a_rDesign, bool a_bResetState) {
  if (std::get<CBandsStage>(_stages).DesignSet(a_nBand, a_rDesign, a_bResetState)) _bChainStale = true;
}

void CEqualiserEngine::_InputGainMove(float a_fTarget) {
  _parameterSmoother.Step(_fInputGain, a_fTarget);
  _GainStage().GainSet(ParamModel::InputGainFactor(_fInputGain));
}

void CEqualiserEngine::_HighQualityChange(bool a_bHighQuality) {
  _bHighQuality = a_bHighQuality;
  for (int ch = 0; ch < CHANNELS; ++ch) _Oversampler(ch).HighQualitySet(a_bHighQuality);
  _bChainStale = true;
}

void CEqualiserEngine::_ScaleChange(bool a_bWide) {
  _bWideRange = a_bWide;
  for (int b = 0; b < BAND_COUNT; ++b) {
    CBandFilter::SDesign design = std::get<CBandsStage>(_stages).Band(b, 0).Design();
    design.bWideRange = a_bWide;
    _BandPairDesign(b, design, false);
  }
}

void CEqualiserEngine::_BandGainMove(int a_nBand, float a_fTarget) {
  float& rfGain = _afBandGain[a_nBand];
  _parameterSmoother.Step(rfGain, a_fTarget);
  _bandDesigns.Moved(a_nBand);
}

void CEqualiserEngine::BandDesignsUpdate() {
  if (std::get<CBandsStage>(_stages).GainsDesign(_bandDesigns, _afBandGain)) _bChainStale = true;
}

void CEqualiserEngine::_LowCutChange(bool a_bIn) {
  std::get<CLowCutStage>(_stages).InSet(a_bIn);
  _bChainStale = true;
  if (a_bIn) _LowCutDesign();
}

void CEqualiserEngine::Process(float** a_ppBuffers, int a_nChannels, int a_nFrames) {
  const CFloatEnvironmentGuard guard;
  ProcessInEnvironment(a_ppBuffers, a_nChannels, a_nFrames);
}

void CEqualiserEngine::ProcessInEnvironment(float** a_ppBuffers, int a_nChannels, int a_nFrames) {
  MAVIX_ASSERT(a_nFrames <= FramesCapacity());
  BandDesignsUpdate();
  const int nChannels = std::min(a_nChannels, CHANNELS);
  _bFirstBlock = false;
  // The block's mix glides from the one the last block ended on to its own,
  // sample by sample (CBlockRamp); so does a moving input gain.
  const float fMixBefore = _fBypassMixBefore, m = _fBypassMix;
  const bool bFading = fMixBefore != m || (m != 0.0f && m != 1.0f);
  if (bFading) {
    for (int ch = 0; ch < nChannels; ++ch)
      std::memcpy(_apfDry[ch].get(), a_ppBuffers[ch], sizeof(float) * static_cast<size_t>(a_nFrames));
  }
  if (fMixBefore != 1.0f || m != 1.0f) {
    const Chain::eKernelPath ePath = Chain::PathActive();
    if (_bChainStale) {
      _bChainUsable = _ChainDescribe();
      _bChainStale = false;
    }
    // A gliding gain is applied here before the fused chain, which then runs
    // at unity; a steady gain goes into the chain. The per-filter path runs
    // every stage, the gain stage first.
    const CGainStage& rGain = _GainStage();
    const bool bGainGlides = rGain.Glides();
    const bool bFusable = ePath != Chain::eKernelPath::Reference && nChannels == CHANNELS && _bChainUsable;
    if (bFusable && bGainGlides) {
      for (int ch = 0; ch < nChannels; ++ch) rGain.Process(a_ppBuffers[ch], a_nFrames);
    }
    const bool bFused = bFusable && _fusedChain.Process(bGainGlides ? 1.0f : rGain.Gain(), _Oversampler(0).Factor(),
                                                        a_ppBuffers, a_nFrames, ePath);
    // A vector path always has its kernel.
    MAVIX_ASSERT(bFused || !bFusable);
    if (!bFused) {
      for (int ch = 0; ch < nChannels; ++ch) ProcessChannel(ch, a_ppBuffers[ch], a_nFrames);
    }
    if (!bFused || !_fusedChain.StatesFinite()) _NonFiniteStatesClear();
  }
  if (bFading) {
    // Each sample takes its mix from the block's ramp; the dry term is the
    // single-precision product mix * dry, widened; the sum is formed in double
    // precision. The output is defined bit for bit so.
    const CBlockRamp mix(fMixBefore, m, a_nFrames);
    for (int ch = 0; ch < nChannels; ++ch) {
      float* const pfOut = a_ppBuffers[ch];
      const float* const pfDry = _apfDry[ch].get();
      for (int i = 0; i < a_nFrames; ++i) {
        const float fMix = mix.At(i);
        pfOut[i] = static_cast<float>((1.0 - static_cast<double>(fMix)) * pfOut[i] +
                                      static_cast<double>(fMix * pfDry[i]));
      }
    }
  }
  for (int ch = 0; ch < nChannels; ++ch) _aMeters[ch].Process(a_ppBuffers[ch], a_nFrames);
  _fBypassMixBefore = m;
  _GainStage().BlockEnd();
}

// The chain of both channels as its stages describe it; false when the
// channels differ in a way one shared chain cannot run.
bool CEqualiserEngine::_ChainDescribe() {
  Chain::CSections& rChain = _fusedChain.Sections();
  rChain.Clear();
  return StagesAll(_stages, [&](auto& a_rStage) { return a_rStage.ChainAppend(_stages, rChain); });
}

// A NaN or infinite input leaves every state it reached non-finite, which
// would silence the channel for good; cleared here, the output is finite again
// with the first finite block.
void CEqualiserEngine::_NonFiniteStatesClear() {
  _fusedChain.StatesRelease();
  StagesEach(_stages, [&](auto& a_rStage) { a_rStage.NonFiniteStatesClear(_stages); });
}

// Every stage in the list's order on one channel's block.
void CEqualiserEngine::ProcessChannel(int a_nChannel, float* a_pfBuffer, int a_nFrames) {
  _fusedChain.StatesRelease();
  SStageSignal signal{a_pfBuffer, a_nFrames, a_pfBuffer, a_nFrames};
  StagesEach(_stages, [&](auto& a_rStage) { a_rStage.Process(_stages, a_nChannel, signal); });
}

}  // namespace Mavix
