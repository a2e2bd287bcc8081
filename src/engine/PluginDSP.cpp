// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PluginDSP.h"

#include <algorithm>
#include <cmath>

#include "engine/chain/FloatEnvironment.h"
#include "engine/params/ParamTexts.h"
#include "engine/params/ParamValues.h"

namespace Mavix {

namespace {

constexpr double k_fOverloadThreshold = 0.707;
constexpr float k_fMinSampleRate = 1.0f;

void _FieldWrite(const char* a_szField, char* a_szText) {
  int i = 0;
  for (; i < 8 && a_szField[i] != '\0'; ++i) a_szText[i] = a_szField[i];
  a_szText[i] = '\0';
}

}  // namespace

CPluginDSP::CPluginDSP() = default;
CPluginDSP::~CPluginDSP() = default;

void CPluginDSP::ParamStore(int a_nTag, float a_fValue, bool a_bNormalised) {
  _store.Store(a_nTag, a_fValue, a_bNormalised);
}

float CPluginDSP::ParamLoad(int a_nTag, bool a_bNormalised) const { return _store.Load(a_nTag, a_bNormalised); }

float CPluginDSP::ParamNormalised(int a_nTag, float a_fValue, bool a_bNormalised) {
  return Mavix::ParamNormalised(a_nTag, a_fValue, a_bNormalised);
}

void CPluginDSP::ParamNameWrite(int a_nTag, char* a_szText) {
  if (IsParamTag(a_nTag)) _FieldWrite(ParamName(a_nTag), a_szText);
}

void CPluginDSP::ParamUnitsWrite(int a_nTag, char* a_szText) {
  if (IsParamTag(a_nTag)) _FieldWrite(ParamUnit(a_nTag), a_szText);
}

void CPluginDSP::ParamDisplayWrite(int a_nTag, char* a_szText) const { _store.DisplayWrite(a_nTag, a_szText); }

void CPluginDSP::IndicationUpdate() {
  // Channel 1 is neither read nor reset when channel 0 alone shows overload.
  float fPeak = _engine.Meter(0).Take();
  if (!(static_cast<double>(fPeak) > k_fOverloadThreshold)) fPeak = _engine.Meter(1).Take();
  _store.IndicatorSet(static_cast<double>(fPeak) > k_fOverloadThreshold);
}

void CPluginDSP::SampleRateSet(float a_fRate) {
  // Below 1 Hz the anti-alias corners (0.45 and 0.495 of the rate, formed in
  // single precision) can round to nothing; no host means such a rate.
  if (!std::isfinite(a_fRate) || a_fRate < k_fMinSampleRate) return;
  _engine.SampleRateSet(a_fRate);
  _fHostRate.store(a_fRate, std::memory_order_relaxed);
}

int CPluginDSP::ProcessingFactor() const {
  return ParamModel::OversamplingFactorAfter(_store.OversamplingIndex(), _nFactorInUse.load(std::memory_order_relaxed));
}

void CPluginDSP::MaxBlockSizeSet(int a_nFrames) {
  if (a_nFrames <= 0) return;
  const int nFrames = std::min(a_nFrames, MAX_RESERVED_FRAMES);
  _engine.BlockSizeSet(nFrames);
  _engine.BufferReserve(nFrames);
}

void CPluginDSP::_ParametersTransfer(int a_nFrames) {
  _engine.BlockSizeSet(a_nFrames);
  _engine.BypassStep(_store.Bypass());
  const int nFactor =
      ParamModel::OversamplingFactorAfter(_store.OversamplingIndex(), _nFactorInUse.load(std::memory_order_relaxed));
  _engine.OversamplingSet(nFactor);
  _nFactorInUse.store(nFactor, std::memory_order_relaxed);
  _engine.InputGainSet(ParamModel::EffectiveGain(_store.InputGain()));
  _engine.HighQualitySet(_store.HighQuality());
  _engine.ScaleSet(_store.Scale());
  if (_store.ChangedTake() || !_bBandsSettled) {
    float afBandGains[BAND_COUNT];
    _store.BandGainsEffective(afBandGains);
    _bBandsSettled = _engine.BandGainsSet(afBandGains);
  }
  _engine.LowCutSet(_store.LowCut());
}

void CPluginDSP::Process(float** a_ppBuffers, int a_nChannels, int a_nFrames) {
  if (!a_ppBuffers || a_nChannels <= 0 || a_nFrames <= 0) return;
  const int nChannels = std::min(a_nChannels, CEqualiserEngine::CHANNELS);
  for (int ch = 0; ch < nChannels; ++ch)
    if (!a_ppBuffers[ch]) return;

  // Designs and processing alike run in the default environment, whatever
  // the host has set, and the host gets its own back.
  const CFloatEnvironmentGuard guard;
  // A block longer than the buffers is run as consecutive blocks that fit;
  // the smoothers follow the piece length, so glide times stay the same.
  const int nCapacity = _engine.FramesCapacity();
  for (int nDone = 0; nDone < a_nFrames;) {
    const int nPiece = std::min(a_nFrames - nDone, nCapacity);
    float* apfPiece[CEqualiserEngine::CHANNELS] = {};
    for (int ch = 0; ch < nChannels; ++ch) apfPiece[ch] = a_ppBuffers[ch] + nDone;
    _ParametersTransfer(nPiece);
    const CAnalyserTap::SBlock tap = _analyserTap.Begin(apfPiece, nChannels, nPiece);
    _engine.ProcessInEnvironment(apfPiece, nChannels, nPiece);
    _analyserTap.End(tap, apfPiece, nChannels);
    nDone += nPiece;
  }
}

}  // namespace Mavix
