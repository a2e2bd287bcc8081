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
  for (int b = 0; b < BAND_COUNT; ++b) {
    for (CBandFilter& band : _aBands[b]) band = CBandFilter(b);
  }
  // Until the host announces a block size a default capacity serves, so that
  // no block ever allocates.
  for (auto& pfDry : _apfDry) pfDry.reset(new float[DEFAULT_CAPACITY]());
  _nDryCapacity = DEFAULT_CAPACITY;
  BufferReserve(DEFAULT_CAPACITY);
}

int CEqualiserEngine::FramesCapacity() const {
  return std::min({_nDryCapacity, _aOversamplers[0].Capacity(), _aOversamplers[1].Capacity()});
}

void CEqualiserEngine::BufferReserve(int a_nFrames) {
  for (COversampler& os : _aOversamplers) os.BufferReserve(a_nFrames);
}

void CEqualiserEngine::BlockSizeSet(int a_nFrames) {
  if (a_nFrames == _nBlockLength) return;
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
  for (COversampler& os : _aOversamplers) os.DesignRateSet(a_fRate);
  _SectionsRateUpdate();
}

void CEqualiserEngine::OversamplingSet(int a_nFactor) {
  if (_aOversamplers[0].Factor() == a_nFactor) return;
  for (COversampler& os : _aOversamplers) os.FactorSet(a_nFactor);
  _SectionsRateUpdate();
}

void CEqualiserEngine::_LowCutDesign() {
  const double fOversampledRate = OversampledRate(_fSampleRate, _aOversamplers[0].Factor());
  for (CLowCutFilter& lowCut : _aLowCuts) lowCut.Design(fOversampledRate);
  _bChainStale = true;
}

// Every design at the oversampled rate: the anti-alias filters (designed by
// the oversamplers before this), the low cut and the bands.
void CEqualiserEngine::_SectionsRateUpdate() {
  _bChainStale = true;
  if (_nLowCutBypassed == 0) _LowCutDesign();
  const double fBandRate = OversampledRate(_fSampleRate, _aOversamplers[0].Factor());
  for (int b = 0; b < BAND_COUNT; ++b) {
    CBandFilter::SDesign design = _aBands[b][0].Design();
    design.fRate = fBandRate;
    _BandPairDesign(b, design, true);
  }
}

// Both channels of a band share one design: the first channel's section is
// designed, the others take its coefficients.
void CEqualiserEngine::_BandPairDesign(int a_nBand, const CBandFilter::SDesign& a_rDesign, bool a_bResetState) {
  CBandFilter(&channels)[CHANNELS] = _aBands[a_nBand];
  if (!channels[0].DesignSet(a_rDesign, a_bResetState)) return;
  _bChainStale = true;
  for (int ch = 1; ch < CHANNELS; ++ch) channels[ch].DesignLike(channels[0], a_bResetState);
}

void CEqualiserEngine::InputGainSet(float a_fTarget) {
  if (_fInputGain == a_fTarget && !_bFirstBlock) return;
  _parameterSmoother.Step(_fInputGain, a_fTarget);
  _gainStage.GainSet(ParamModel::InputGainFactor(_fInputGain));
}

void CEqualiserEngine::HighQualitySet(bool a_bHighQuality) {
  if (a_bHighQuality == _bHighQuality && !_bFirstBlock) return;
  _bHighQuality = a_bHighQuality;
  for (COversampler& os : _aOversamplers) os.HighQualitySet(a_bHighQuality);
  _bChainStale = true;
}

void CEqualiserEngine::ScaleSet(bool a_bWide) {
  if (a_bWide == _bWideRange) return;
  _bWideRange = a_bWide;
  for (int b = 0; b < BAND_COUNT; ++b) {
    CBandFilter::SDesign design = _aBands[b][0].Design();
    design.bWideRange = a_bWide;
    _BandPairDesign(b, design, false);
  }
}

void CEqualiserEngine::BandGainSet(int a_nBand, float a_fTarget) {
  float& rfGain = _afBandGain[a_nBand];
  if (rfGain == a_fTarget && !_bFirstBlock) return;
  _parameterSmoother.Step(rfGain, a_fTarget);
  _bandDesigns.Moved(a_nBand);
}

void CEqualiserEngine::BandDesignsUpdate() {
  if (_bandDesigns.Run(_aBands, _afBandGain)) _bChainStale = true;
}

void CEqualiserEngine::LowCutSet(bool a_bIn) {
  const int nBypassed = a_bIn ? 0 : 1;
  if (nBypassed == _nLowCutBypassed) return;
  _nLowCutBypassed = nBypassed;
  _bChainStale = true;
  if (a_bIn) _LowCutDesign();
}

void CEqualiserEngine::BypassStep(bool a_bBypass) { _bypassSmoother.Step(_fBypassMix, a_bBypass ? 1.0f : 0.0f); }

void CEqualiserEngine::Process(float** a_ppBuffers, int a_nChannels, int a_nFrames) {
  MAVIX_ASSERT(a_nFrames <= FramesCapacity());
  const CFloatEnvironmentGuard guard;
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
    // A gliding gain is applied here on either path, and the chain runs at
    // unity; a steady gain goes into the chain as before.
    const bool bGainGlides = _gainStage.Glides();
    if (bGainGlides) {
      for (int ch = 0; ch < nChannels; ++ch) _gainStage.Process(a_ppBuffers[ch], a_nFrames);
    }
    const float fChainGain = bGainGlides ? 1.0f : _gainStage.Gain();
    const bool bFused = ePath != Chain::eKernelPath::Reference && nChannels == CHANNELS && _bChainUsable &&
                        _fusedChain.Process(fChainGain, _aOversamplers[0].Factor(), a_ppBuffers, a_nFrames, ePath);
    if (!bFused) {
      for (int ch = 0; ch < nChannels; ++ch) {
        if (!bGainGlides) _gainStage.Process(a_ppBuffers[ch], a_nFrames);
        ProcessChannel(ch, a_ppBuffers[ch], a_nFrames);
      }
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
  _gainStage.BlockEnd();
}

// The chain of both channels as its stages describe it; false when the
// channels differ in a way one shared chain cannot run.
bool CEqualiserEngine::_ChainDescribe() {
  Chain::CSections& rChain = _fusedChain.Sections();
  rChain.Clear();
  COversampler& rOversampler = _aOversamplers[0];
  if (!rOversampler.UpChainAppend(_aOversamplers[1], rChain)) return false;
  for (auto& channels : _aBands) {
    if (!channels[0].ChainAppend(channels[1], rChain)) return false;
  }
  if (_nLowCutBypassed == 0 && !_aLowCuts[0].ChainAppend(_aLowCuts[1], rChain)) return false;
  return rOversampler.DownChainAppend(_aOversamplers[1], rChain);
}

// A NaN or infinite input leaves every state it reached non-finite, which
// would silence the channel for good; cleared here, the output is finite again
// with the first finite block.
void CEqualiserEngine::_NonFiniteStatesClear() {
  for (auto& channels : _aBands) {
    for (CBandFilter& band : channels) {
      // A band that passes unchanged has not run.
      if (!band.PassesUnchanged()) band.NonFiniteStateClear();
    }
  }
  for (CLowCutFilter& lowCut : _aLowCuts) lowCut.NonFiniteStateClear();
  for (COversampler& os : _aOversamplers) os.NonFiniteStatesClear();
}

void CEqualiserEngine::ProcessChannel(int a_nChannel, float* a_pfBuffer, int a_nFrames) {
  COversampler& os = _aOversamplers[a_nChannel];
  float* const p = os.Upsample(a_pfBuffer, a_nFrames);
  const int n = os.Factor() * a_nFrames;
  for (auto& channels : _aBands) channels[a_nChannel].Process(p, n);
  if (_nLowCutBypassed == 0) _aLowCuts[a_nChannel].Process(p, n);
  os.Downsample(a_pfBuffer, a_nFrames);
}

}  // namespace Mavix
