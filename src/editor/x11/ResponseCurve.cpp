#include "editor/x11/ResponseCurve.h"

#include <cmath>

namespace Mavix {

void CResponseCurve::Design(const CParameterStore& a_rValues, const SProcessingRate& a_rRate) {
  m_nFactor = a_rRate.nFactor;
  m_fHostRate = a_rRate.fHostRate;
  m_fOversampledRate = OversampledRate(a_rRate.fHostRate, a_rRate.nFactor);
  m_fGain = ParamModel::InputGainFactor(ParamModel::EffectiveGain(a_rValues.InputGain()));
  for (int b = 0; b < BAND_COUNT; ++b) {
    CBandFilter band(b);
    band.DesignSet({m_fOversampledRate, ParamModel::EffectiveGain(a_rValues.BandGain(b)), a_rValues.Scale()}, true);
    m_aBands[b] = band.Coefficients();
    m_abActive[b] = !band.PassesUnchanged();
  }
  m_bLowCut = a_rValues.LowCut();
  if (m_bLowCut) m_lowCut.Design(m_fOversampledRate);
  m_oversampler.DesignRateSet(a_rRate.fHostRate);
  m_oversampler.FactorSet(a_rRate.nFactor);
  m_oversampler.HighQualitySet(a_rValues.HighQuality());
}

std::complex<double> CResponseCurve::_OversampledResponseAt(double a_fHz) const {
  const double f = a_fHz / m_fOversampledRate;
  std::complex<double> h = 1.0;
  if (m_nFactor != 1) h *= m_oversampler.UpFilter(m_oversampler.HighQuality()).response(f);
  for (int b = 0; b < BAND_COUNT; ++b) {
    if (m_abActive[b]) h *= m_aBands[b].response(f);
  }
  if (m_bLowCut) h *= m_lowCut.Coefficients().response(f);
  if (m_nFactor != 1) h *= m_oversampler.DownFilter(m_oversampler.HighQuality()).response(f);
  return h;
}

std::complex<double> CResponseCurve::ResponseAt(double a_fHz) const {
  // Zero-stuffing (with its gain of the factor) and keeping every factor-th
  // sample make the path linear and time-invariant at the host rate: what the
  // oversampled sections do at f + k * host rate, for k below the factor,
  // lands on f.
  std::complex<double> h = 0.0;
  for (int k = 0; k < m_nFactor; ++k) h += _OversampledResponseAt(a_fHz + k * m_fHostRate);
  return m_fGain * h;
}

double CResponseCurve::GainDbAt(double a_fHz) const { return 10.0 * std::log10(std::norm(ResponseAt(a_fHz))); }

}  // namespace Mavix
