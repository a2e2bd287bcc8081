#pragma once

#include "engine/BandFilter.h"

namespace Mavix {

// The magnitude response of the 32 band sections together, designed exactly as
// the engine designs them, so that the curve the editor draws is the one the
// audio goes through.
class CResponseCurve {
 public:
  // The normalised band gains (clamped to 0..1, NaN counts as 0), the Scale
  // switch, and the rate at which the bands run: the host rate times the
  // oversampling factor.
  void Design(const float (&a_afBandGains)[BAND_COUNT], bool a_bWideRange, double a_fRate);

  // The summed gain in dB at a frequency below half the rate.
  double GainDbAt(double a_fHz) const;
  double Rate() const { return m_fRate; }

 private:
  SBiquadCoefficients m_aCoefficients[BAND_COUNT];
  bool m_abActive[BAND_COUNT] = {};
  double m_fRate = 44100.0;
};

}  // namespace Mavix
