// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Mavix {

// One-pole glide, stepped once per block. The rise half serves steps toward a
// larger target, the fall half steps toward a smaller one. One smoother moves
// any number of values, each kept by its owner.
class CSmoother {
 public:
  struct SHalf {
    float fStepRate;
    float fFraction;     // share of a jump covered within the time
    float fTime;         // ms
    float fCoefficient;
  };

  CSmoother(float a_fRiseMs, float a_fFallMs, float a_fFraction, float a_fStepRate);

  // Steps per second (blocks per second); 0 gives a coefficient of 0.
  void RateSet(float a_fStepRate);
  float Step(float& a_rfValue, float a_fTarget) const;

  const SHalf& Rise() const { return _rise; }
  const SHalf& Fall() const { return _fall; }

 private:
  static void _HalfRateSet(SHalf& a_rHalf, float a_fStepRate);

  SHalf _rise;
  SHalf _fall;
};

}  // namespace Mavix
