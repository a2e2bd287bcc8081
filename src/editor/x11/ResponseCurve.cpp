#include "editor/x11/ResponseCurve.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace Mavix {

namespace {

double _GainClamp(float a_fGain) {
  if (!(a_fGain > 0.0f)) return 0.0;
  return a_fGain > 1.0f ? 1.0 : static_cast<double>(a_fGain);
}

}  // namespace

void CResponseCurve::Design(const float (&a_afBandGains)[BAND_COUNT], bool a_bWideRange, double a_fRate) {
  m_fRate = a_fRate;
  for (int b = 0; b < BAND_COUNT; ++b) {
    CBandFilter band(b);
    band.m_rate = a_fRate;
    band.m_gain = _GainClamp(a_afBandGains[b]);
    band.m_bWideRange = a_bWideRange;
    band.Retune(true);
    m_aCoefficients[b] = band.Coefficients();
    // A band at 0 dB is passed by the engine; its section would add nothing anyway.
    m_abActive[b] = band.m_gain != 0.5;
  }
}

double CResponseCurve::GainDbAt(double a_fHz) const {
  const double w = 2.0 * std::numbers::pi * a_fHz / m_fRate;
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  double fDb = 0.0;
  for (int b = 0; b < BAND_COUNT; ++b) {
    if (!m_abActive[b]) continue;
    const SBiquadCoefficients& c = m_aCoefficients[b];
    const std::complex<double> num = c.b0 + c.b1 * z1 + c.b2 * z2;
    const std::complex<double> den = 1.0 + c.a1 * z1 + c.a2 * z2;
    fDb += 10.0 * std::log10(std::norm(num) / std::norm(den));
  }
  return fDb;
}

}  // namespace Mavix
