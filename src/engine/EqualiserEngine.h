#pragma once

#include <memory>

#include "engine/BandFilter.h"
#include "engine/FusedChain.h"
#include "engine/GainStage.h"
#include "engine/LowCutFilter.h"
#include "engine/Oversampler.h"
#include "engine/PeakMeter.h"
#include "engine/Smoother.h"

namespace Mavix {

// The audio path: input gain, upsampling, 32 peaking bands, low cut and
// downsampling per channel, then the bypass cross-fade and the output meters.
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
  void BufferReserve(int a_nFrames);

  // Blocks must fit FramesCapacity().
  void Process(float** a_ppBuffers, int a_nChannels, int a_nFrames);
  void ProcessChannel(int a_nChannel, float* a_pfBuffer, int a_nFrames);

  int FramesCapacity() const;
  CPeakMeter& Meter(int a_nChannel) { return m_aMeters[a_nChannel]; }
  float MeterPeak(int a_nChannel) const { return m_aMeters[a_nChannel].Peak(); }

  // Read access for tests.
  float SampleRate() const { return m_fSampleRate; }
  int BlockLength() const { return m_nBlockLength; }
  float BypassMix() const { return m_fBypassMix; }
  float InputGain() const { return m_fInputGain; }
  float BandGain(int a_nBand) const { return m_afBandGain[a_nBand]; }
  const CBandFilter& Band(int a_nBand, int a_nChannel) const { return m_aBands[a_nBand][a_nChannel]; }
  const CLowCutFilter& LowCut(int a_nChannel) const { return m_aLowCuts[a_nChannel]; }
  const COversampler& Oversampler(int a_nChannel) const { return m_aOversamplers[a_nChannel]; }
  const CGainStage& GainStage() const { return m_gainStage; }

 private:
  void _SectionsRateUpdate();
  void _BandPairDesign(int a_nBand, const CBandFilter::SDesign& a_rDesign, bool a_bResetState);
  void _LowCutDesign();
  void _NonFiniteStatesClear();

  bool m_bFirstBlock = true;
  float m_fSampleRate = DEFAULT_SAMPLE_RATE;
  int m_nBlockLength = 0;
  int m_nDryCapacity = 0;
  CSmoother m_bypassSmoother;
  float m_fBypassMix = 0.0f;
  CSmoother m_parameterSmoother;
  std::unique_ptr<float[]> m_apfDry[CHANNELS];
  float m_fInputGain = ParamModel::UNITY;
  bool m_bHighQuality = false;
  int m_nLowCutBypassed = 1;
  bool m_bWideRange = false;
  float m_afBandGain[BAND_COUNT];
  CBandFilter m_aBands[BAND_COUNT][CHANNELS];
  CLowCutFilter m_aLowCuts[CHANNELS];
  CPeakMeter m_aMeters[CHANNELS];
  COversampler m_aOversamplers[CHANNELS];
  CGainStage m_gainStage;
  CFusedChain m_fusedChain;
};

}  // namespace Mavix
