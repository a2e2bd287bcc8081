// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "engine/chain/FusedChain.h"
#include "engine/stages/BandDesigns.h"
#include "engine/stages/PeakMeter.h"
#include "engine/stages/Smoother.h"
#include "engine/stages/StageList.h"

namespace Mavix {

// The audio path: the stages of the stage list per channel (input gain,
// upsampling, 32 peaking bands, low cut, downsampling), then the bypass
// cross-fade and the output meters.
// The bypass mix and the input gain step once per block and glide within it.
// Parameters arrive through the setters once per block; only Process and the
// meters' Take run concurrently.
class CEqualiserEngine {
 public:
  static constexpr int CHANNELS = STAGE_CHANNELS;
  static constexpr int DEFAULT_CAPACITY = 1024;
  static constexpr float DEFAULT_SAMPLE_RATE = 44100.0f;

  CEqualiserEngine();

  // The setters are called on every block; what they do when nothing
  // changed is inline.
  void BlockSizeSet(int a_nFrames) {
    if (a_nFrames != _nBlockLength) _BlockSizeChange(a_nFrames);
  }
  void SampleRateSet(float a_fRate);
  void OversamplingSet(int a_nFactor) {
    if (a_nFactor != _StagesFactor()) _OversamplingChange(a_nFactor);
  }
  // The gains step towards their targets once per block (a glide).
  void InputGainSet(float a_fTarget) {
    if (_fInputGain != a_fTarget || _bFirstBlock) _InputGainMove(a_fTarget);
  }
  void HighQualitySet(bool a_bHighQuality) {
    if (a_bHighQuality != _bHighQuality || _bFirstBlock) _HighQualityChange(a_bHighQuality);
  }
  void ScaleSet(bool a_bWide) {
    if (a_bWide != _bWideRange) _ScaleChange(a_bWide);
  }
  void BandGainSet(int a_nBand, float a_fTarget) {
    if (_afBandGain[a_nBand] != a_fTarget || _bFirstBlock) _BandGainMove(a_nBand, a_fTarget);
  }
  // BandGainSet for every band; one comparison of all of them first, as
  // seldom any moves. True when every band has reached its target.
  bool BandGainsSet(const float (&a_afTargets)[BAND_COUNT]) {
    if (_BandGainsDiffer(a_afTargets) == 0 && !_bFirstBlock) return true;
    for (int b = 0; b < BAND_COUNT; ++b) BandGainSet(b, a_afTargets[b]);
    return _BandGainsDiffer(a_afTargets) == 0;
  }
  void LowCutSet(bool a_bIn) {
    if (a_bIn != std::get<CLowCutStage>(_stages).In()) _LowCutChange(a_bIn);
  }
  void BypassStep(bool a_bBypass) {
    const float fTarget = a_bBypass ? 1.0f : 0.0f;
    if (_fBypassMix != fTarget) _bypassSmoother.Step(_fBypassMix, fTarget);
  }
  // Designs the bands whose gain moved since the last block, all together;
  // Process does it first.
  void BandDesignsUpdate();
  void BufferReserve(int a_nFrames);

  // Blocks must fit FramesCapacity().
  void Process(float** a_ppBuffers, int a_nChannels, int a_nFrames);
  // Process for a caller that has set the default floating-point
  // environment already (CFloatEnvironmentGuard).
  void ProcessInEnvironment(float** a_ppBuffers, int a_nChannels, int a_nFrames);
  void ProcessChannel(int a_nChannel, float* a_pfBuffer, int a_nFrames);

  int FramesCapacity() const;
  CPeakMeter& Meter(int a_nChannel) { return _aMeters[a_nChannel]; }
  float MeterPeak(int a_nChannel) const { return _aMeters[a_nChannel].Peak(); }

  // Read access for tests.
  float SampleRate() const { return _fSampleRate; }
  int BlockLength() const { return _nBlockLength; }
  float BypassMix() const { return _fBypassMix; }
  float InputGain() const { return _fInputGain; }
  float BandGain(int a_nBand) const { return _afBandGain[a_nBand]; }
  const CBandFilter& Band(int a_nBand, int a_nChannel) const {
    return std::get<CBandsStage>(_stages).Band(a_nBand, a_nChannel);
  }
  const CLowCutFilter& LowCut(int a_nChannel) const { return std::get<CLowCutStage>(_stages).LowCut(a_nChannel); }
  const COversampler& Oversampler(int a_nChannel) const {
    return std::get<CUpFilterStage>(_stages).Oversampler(a_nChannel);
  }
  const CGainStage& GainStage() const { return std::get<CInputGainStage>(_stages).Gain(); }

 private:
  COversampler& _Oversampler(int a_nChannel) { return std::get<CUpFilterStage>(_stages).Oversampler(a_nChannel); }
  CGainStage& _GainStage() { return std::get<CInputGainStage>(_stages).Gain(); }
  int _BandGainsDiffer(const float (&a_afTargets)[BAND_COUNT]) const {
    int nDiffer = 0;
    for (int b = 0; b < BAND_COUNT; ++b) nDiffer |= _afBandGain[b] != a_afTargets[b] ? 1 : 0;
    return nDiffer;
  }
  int _StagesFactor() const { return std::get<CUpFilterStage>(_stages).Factor(); }
  void _BlockSizeChange(int a_nFrames);
  void _OversamplingChange(int a_nFactor);
  void _HighQualityChange(bool a_bHighQuality);
  void _ScaleChange(bool a_bWide);
  void _LowCutChange(bool a_bIn);
  void _InputGainMove(float a_fTarget);
  void _BandGainMove(int a_nBand, float a_fTarget);
  void _SectionsRateUpdate();
  void _BandPairDesign(int a_nBand, const CBandFilter::SDesign& a_rDesign, bool a_bResetState);
  void _LowCutDesign();
  void _NonFiniteStatesClear();
  bool _ChainDescribe();

  bool _bFirstBlock = true;
  float _fSampleRate = DEFAULT_SAMPLE_RATE;
  int _nBlockLength = 0;
  int _nDryCapacity = 0;
  CSmoother _bypassSmoother;
  float _fBypassMix = 0.0f;
  // The mix the last block ended on, where the next block's glide starts.
  // Only Process moves it (as the gain stage's GainBefore), so a new rate or
  // block size leaves it alone and the next block continues from the value
  // last heard.
  float _fBypassMixBefore = 0.0f;
  CSmoother _parameterSmoother;
  std::unique_ptr<float[]> _apfDry[CHANNELS];
  float _fInputGain = ParamModel::UNITY;
  bool _bHighQuality = false;
  bool _bWideRange = false;
  float _afBandGain[BAND_COUNT];
  CStageList _stages;
  CBandDesigns _bandDesigns;
  CPeakMeter _aMeters[CHANNELS];
  CFusedChain _fusedChain{Chain::MAX_SECTIONS};
  // The fused chain's sections are described anew only after a setter has
  // changed a design, a factor or a stage's presence.
  bool _bChainStale = true;
  bool _bChainUsable = false;
};

}  // namespace Mavix
