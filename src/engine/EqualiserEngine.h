// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "engine/chain/FusedChain.h"
#include "engine/stages/BandDesigns.h"
#include "engine/stages/BandFilter.h"
#include "engine/stages/GainStage.h"
#include "engine/stages/LowCutFilter.h"
#include "engine/stages/Oversampler.h"
#include "engine/stages/PeakMeter.h"
#include "engine/stages/Smoother.h"

namespace Mavix {

// The audio path: input gain, upsampling, 32 peaking bands, low cut and
// downsampling per channel, then the bypass cross-fade and the output meters.
// The bypass mix and the input gain step once per block and glide within it.
// Parameters arrive through the setters once per block; only Process and the
// meters' Take run concurrently.
class CEqualiserEngine {
 public:
  static constexpr int CHANNELS = 2;
  static constexpr int DEFAULT_CAPACITY = 1024;
  static constexpr float DEFAULT_SAMPLE_RATE = 44100.0f;

  CEqualiserEngine();

  void BlockSizeSet(int a_nFrames);
  void SampleRateSet(float a_fRate);
  void OversamplingSet(int a_nFactor);
  void InputGainSet(float a_fTarget);
  void HighQualitySet(bool a_bHighQuality);
  void ScaleSet(bool a_bWide);
  void BandGainSet(int a_nBand, float a_fTarget);
  void LowCutSet(bool a_bIn);
  void BypassStep(bool a_bBypass);
  // Designs the bands whose gain moved since the last block, all together;
  // Process does it first.
  void BandDesignsUpdate();
  void BufferReserve(int a_nFrames);

  // Blocks must fit FramesCapacity().
  void Process(float** a_ppBuffers, int a_nChannels, int a_nFrames);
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
  const CBandFilter& Band(int a_nBand, int a_nChannel) const { return _aBands[a_nBand][a_nChannel]; }
  const CLowCutFilter& LowCut(int a_nChannel) const { return _aLowCuts[a_nChannel]; }
  const COversampler& Oversampler(int a_nChannel) const { return _aOversamplers[a_nChannel]; }
  const CGainStage& GainStage() const { return _gainStage; }

 private:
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
  int _nLowCutBypassed = 1;
  bool _bWideRange = false;
  float _afBandGain[BAND_COUNT];
  CBandFilter _aBands[BAND_COUNT][CHANNELS];
  CBandDesigns _bandDesigns;
  CLowCutFilter _aLowCuts[CHANNELS];
  CPeakMeter _aMeters[CHANNELS];
  COversampler _aOversamplers[CHANNELS];
  CGainStage _gainStage;
  CFusedChain _fusedChain;
  // The fused chain's sections are described anew only after a setter has
  // changed a design, a factor or a stage's presence (the states are reached
  // through pointers and stay where they are).
  bool _bChainStale = true;
  bool _bChainUsable = false;
};

}  // namespace Mavix
