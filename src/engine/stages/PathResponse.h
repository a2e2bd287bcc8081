// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

#include "engine/params/ParameterStore.h"
#include "engine/stages/ProcessingRate.h"
#include "engine/stages/StageList.h"

namespace Mavix {

// The response of the whole processing path at the current settings, so that
// the curve the editor draws is the one the audio goes through: every stage
// of the stage list, designed as the engine designs it at the rate the engine
// runs at, and the images that zero-stuffing and decimation fold back onto
// every frequency.
class CPathResponse {
 public:
  // The stored values are taken as the engine takes them.
  void Design(const CParameterStore& a_rValues, const SProcessingRate& a_rRate);

  // The path's response at a frequency below half the host rate.
  std::complex<double> ResponseAt(double a_fHz) const;
  double GainDbAt(double a_fHz) const;
  double HostRate() const { return _fHostRate; }

 private:
  // The sections at the oversampled rate, in the order the audio meets them.
  std::complex<double> _OversampledResponseAt(double a_fHz) const;

  CStageList _stages;
  double _fHostRate = 44100.0;
  double _fOversampledRate = 44100.0;
  int _nFactor = 1;
};

}  // namespace Mavix
