// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/Smoother.h"

#include <cmath>

namespace Mavix {

CSmoother::CSmoother(float a_fRiseMs, float a_fFallMs, float a_fFraction, float a_fStepRate)
    : _rise{-1.0f, a_fFraction, a_fRiseMs, 0.0f}, _fall{-1.0f, a_fFraction, a_fFallMs, 0.0f} {
  RateSet(a_fStepRate);
}

void CSmoother::_HalfRateSet(SHalf& a_rHalf, float a_fStepRate) {
  if (a_rHalf.fStepRate == a_fStepRate) return;
  a_rHalf.fStepRate = a_fStepRate;
  // exp(-1 / (tau * rate)) with the time constant tau chosen so that the glide
  // covers the fraction of a jump within the time.
  const float fTau = (a_rHalf.fTime / -1000.0f) / std::log(1.0f - a_rHalf.fFraction);
  a_rHalf.fCoefficient = std::exp(-1.0f / (fTau * a_fStepRate));
}

void CSmoother::RateSet(float a_fStepRate) {
  _HalfRateSet(_rise, a_fStepRate);
  _HalfRateSet(_fall, a_fStepRate);
}

float CSmoother::Step(float& a_rfValue, float a_fTarget) const {
  if (a_rfValue == a_fTarget) return a_rfValue;
  const SHalf& half = a_fTarget > a_rfValue ? _rise : _fall;
  const float fDistance = std::fabs(a_rfValue - a_fTarget);
  if (fDistance <= 1.0f - half.fFraction)
    a_rfValue = a_fTarget;
  else
    a_rfValue = a_rfValue * half.fCoefficient + (1.0f - half.fCoefficient) * a_fTarget;
  return a_rfValue;
}

}  // namespace Mavix
