// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/PathResponse.h"

#include <cmath>

namespace Mavix {

void CPathResponse::Design(const CParameterStore& a_rValues, const SProcessingRate& a_rRate) {
  _nFactor = a_rRate.nFactor;
  _fHostRate = a_rRate.fHostRate;
  _fOversampledRate = OversampledRate(a_rRate.fHostRate, a_rRate.nFactor);
  _fGain = ParamModel::InputGainFactor(ParamModel::EffectiveGain(a_rValues.InputGain()));
  for (int b = 0; b < BAND_COUNT; ++b) {
    CBandFilter band(b);
    band.DesignSet({_fOversampledRate, ParamModel::EffectiveGain(a_rValues.BandGain(b)), a_rValues.Scale()}, true);
    _aBands[b] = band.Coefficients();
    _abActive[b] = !band.PassesUnchanged();
  }
  _bLowCut = a_rValues.LowCut();
  if (_bLowCut) _lowCut.Design(_fOversampledRate);
  _oversampler.DesignRateSet(a_rRate.fHostRate);
  _oversampler.FactorSet(a_rRate.nFactor);
  _oversampler.HighQualitySet(a_rValues.HighQuality());
}

std::complex<double> CPathResponse::_OversampledResponseAt(double a_fHz) const {
  const double f = a_fHz / _fOversampledRate;
  std::complex<double> h = 1.0;
  if (_nFactor != 1) h *= _oversampler.UpFilter(_oversampler.HighQuality()).response(f);
  for (int b = 0; b < BAND_COUNT; ++b) {
    if (_abActive[b]) h *= _aBands[b].response(f);
  }
  if (_bLowCut) h *= _lowCut.Coefficients().response(f);
  if (_nFactor != 1) h *= _oversampler.DownFilter(_oversampler.HighQuality()).response(f);
  return h;
}

std::complex<double> CPathResponse::ResponseAt(double a_fHz) const {
  // Zero-stuffing (with its gain of the factor) and keeping every factor-th
  // sample make the path linear and time-invariant at the host rate: what the
  // oversampled sections do at f + k * host rate, for k below the factor,
  // lands on f.
  std::complex<double> h = 0.0;
  for (int k = 0; k < _nFactor; ++k) h += _OversampledResponseAt(a_fHz + k * _fHostRate);
  return _fGain * h;
}

double CPathResponse::GainDbAt(double a_fHz) const { return 10.0 * std::log10(std::norm(ResponseAt(a_fHz))); }

}  // namespace Mavix
