// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathDelay.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "ParamModel.h"
#include "PluginHost.h"
#include "Response.h"

namespace Graviq {

namespace {

constexpr double kDelayHz = 1000.0;
// Long enough for the narrowest low band to ring out far below what moves
// the phase at 1 kHz.
constexpr double kSecondsMeasured = 1.0;
// A response weaker than this (-60 dB) has no phase worth a slope.
constexpr double kMagnitudeMin = 1e-3;

// The group delay of an impulse response h at a_fHz: the slope of its
// phase, -d(arg H)/d(omega) = Re(sum n h[n] e^-j omega n / sum h[n] e^-j omega n).
bool _GroupDelay(std::vector<double> const& a_rvfImpulse, double a_fHz, double a_fRate, double& a_rfSamples) {
  const double fOmega = 2.0 * M_PI * a_fHz / a_fRate;
  std::complex<double> h, hWeighted;
  for (size_t n = 0; n < a_rvfImpulse.size(); ++n) {
    const std::complex<double> fTerm = a_rvfImpulse[n] * std::polar(1.0, -fOmega * static_cast<double>(n));
    h += fTerm;
    hWeighted += static_cast<double>(n) * fTerm;
  }
  if (std::abs(h) < kMagnitudeMin) return false;
  a_rfSamples = (hWeighted / h).real();
  return true;
}

// Sets every band (a parameter named by a frequency, in dB) to 0 dB: the
// delay of the path, not the phase of a boost or cut near 1 kHz.
void _BandsFlatten(CPluginInstance& a_rPlugin) {
  for (int i = 0; i < a_rPlugin.ParamCount(); ++i) {
    if (NameFrequency(TextTrimmed(a_rPlugin.ParamName(i))) <= 0.0) continue;
    if (TextCanonical(a_rPlugin.ParamUnit(i)) != "db") continue;
    const SParamModel model = ParamModelProbe(a_rPlugin, i);
    if (model.bNumeric && std::min(model.fAt0, model.fAt1) <= 0.0 && std::max(model.fAt0, model.fAt1) >= 0.0)
      a_rPlugin.ParamSet(i, ParamValueFromText(a_rPlugin, model, "0"));
  }
}

}  // namespace

long SPathDelay::Advance() const { return bMeasured ? std::max(0L, std::lround(fSamples)) : 0; }

SPathDelay PathDelayMeasure(CPluginInstance& a_rProbe, double a_fRate, int a_nBlock) {
  SPathDelay delay;
  if (kDelayHz >= 0.45 * a_fRate) return delay;
  _BandsFlatten(a_rProbe);
  const SImpulseResponse impulse =
      ImpulseResponseMeasure(a_rProbe, a_fRate, a_nBlock, static_cast<size_t>(std::ceil(kSecondsMeasured * a_fRate)));
  double fLeft = 0.0, fRight = 0.0;
  const bool bLeft = _GroupDelay(impulse.vfLeft, kDelayHz, a_fRate, fLeft);
  const bool bRight = _GroupDelay(impulse.vfRight, kDelayHz, a_fRate, fRight);
  delay.bMeasured = bLeft || bRight;
  if (bLeft && bRight)
    delay.fSamples = 0.5 * (fLeft + fRight);
  else
    delay.fSamples = bLeft ? fLeft : fRight;
  return delay;
}

std::string PathDelayText(SPathDelay const& a_rDelay, bool a_bAligned) {
  if (!a_rDelay.bMeasured)
    return std::string("delay: not measured (no response at 1 kHz to measure it from)") +
           (a_bAligned ? "; --align left the output as it was" : "");
  char szText[200];
  const long nAdvance = a_rDelay.Advance();
  const int nUsed = std::snprintf(szText, sizeof szText, "delay: %.2f samples (group delay at 1 kHz); ", a_rDelay.fSamples);
  char* pRest = szText + nUsed;
  const size_t nRest = sizeof szText - static_cast<size_t>(nUsed);
  if (a_bAligned && nAdvance > 0)
    std::snprintf(pRest, nRest, "aligned: the output moved %ld %s earlier", nAdvance, nAdvance == 1 ? "sample" : "samples");
  else if (nAdvance > 0)
    std::snprintf(pRest, nRest, "the output lags the input by it (--align moves it back)");
  else
    std::snprintf(pRest, nRest, "the output lines up with the input");
  return szText;
}

}  // namespace Graviq
