// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/PathResponse.h"

#include <cmath>

namespace Mavix {

void CPathResponse::Design(const CParameterStore& a_rValues, const SProcessingRate& a_rRate) {
  _nFactor = a_rRate.nFactor;
  _fHostRate = a_rRate.fHostRate;
  _fOversampledRate = OversampledRate(a_rRate.fHostRate, a_rRate.nFactor);
  CGainStage& rGain = std::get<CInputGainStage>(_stages).Gain();
  rGain.GainSet(ParamModel::InputGainFactor(ParamModel::EffectiveGain(a_rValues.InputGain())));
  rGain.BlockEnd();
  COversampler& rOversampler = std::get<CUpFilterStage>(_stages).Oversampler(0);
  rOversampler.DesignRateSet(a_rRate.fHostRate);
  rOversampler.FactorSet(a_rRate.nFactor);
  rOversampler.HighQualitySet(a_rValues.HighQuality());
  for (int b = 0; b < BAND_COUNT; ++b) {
    std::get<CBandsStage>(_stages).DesignSet(
        b, {_fOversampledRate, ParamModel::EffectiveGain(a_rValues.BandGain(b)), a_rValues.Scale()}, true);
  }
  CLowCutStage& rLowCut = std::get<CLowCutStage>(_stages);
  rLowCut.InSet(a_rValues.LowCut());
  if (rLowCut.In()) rLowCut.Design(_fOversampledRate);
}

// The stages at the oversampled rate, in the order the audio meets them (the
// input gain's factor is the same at every frequency).
std::complex<double> CPathResponse::_OversampledResponseAt(double a_fHz) const {
  const double f = a_fHz / _fOversampledRate;
  std::complex<double> h = 1.0;
  StagesEach(_stages, [&](const auto& a_rStage) { h *= a_rStage.ResponseAt(_stages, f); });
  return h;
}

std::complex<double> CPathResponse::ResponseAt(double a_fHz) const {
  // Zero-stuffing (with its gain of the factor) and keeping every factor-th
  // sample make the path linear and time-invariant at the host rate: what the
  // oversampled sections do at f + k * host rate, for k below the factor,
  // lands on f.
  std::complex<double> h = 0.0;
  for (int k = 0; k < _nFactor; ++k) h += _OversampledResponseAt(a_fHz + k * _fHostRate);
  return h;
}

double CPathResponse::GainDbAt(double a_fHz) const { return 10.0 * std::log10(std::norm(ResponseAt(a_fHz))); }

}  // namespace Mavix
