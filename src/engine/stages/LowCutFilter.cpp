// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/LowCutFilter.h"

#include <cmath>
#include <numbers>

namespace Mavix {

namespace {

constexpr double k_fCornerHz = 30.0;
constexpr double k_fTwoQ = 1.42;

}  // namespace

void CLowCutFilter::Design(double a_fSampleRate) {
  // Below 60 Hz the corner lies beyond the Nyquist frequency: no valid design,
  // the section passes the signal unchanged.
  if (!(k_fCornerHz < 0.5 * a_fSampleRate)) {
    _coefficients.setIdentity();
    return;
  }
  const double w = 2.0 * std::numbers::pi * k_fCornerHz / a_fSampleRate;
  const double sinW = std::sin(w);
  const double cosW = std::cos(w);
  const double alpha = sinW / k_fTwoQ;
  const double a0 = 1.0 + alpha;
  _coefficients.setCoefficients((1.0 + cosW) / 2.0 / a0, -(1.0 + cosW) / a0, (1.0 + cosW) / 2.0 / a0,
                                 -2.0 * cosW / a0, (1.0 - alpha) / a0);
}

bool CLowCutFilter::ChainAppend(CLowCutFilter& a_rOther, Chain::CSections& a_rChain) {
  if (_coefficients != a_rOther._coefficients) return false;
  // Process reads float samples and flushes its states only at the end of
  // the block.
  Chain::SSection s;
  s.c = _coefficients;
  s.bRoundIn = true;
  a_rChain.Append(s, _state, a_rOther._state);
  a_rChain.StatesFlushAtEndMark();
  _pChain = a_rOther._pChain = &a_rChain;
  return true;
}

void CLowCutFilter::Process(float* a_pfSamples, int a_nFrames) {
  const Dsp::Biquad& c = _coefficients;
  double s1 = _state.s1, s2 = _state.s2;
  for (int i = 0; i < a_nFrames; ++i) {
    const double w = a_pfSamples[i] - c.a1 * s1 - c.a2 * s2;
    const double y = c.b0 * w + c.b1 * s1 + c.b2 * s2;
    s2 = s1;
    s1 = w;
    a_pfSamples[i] = static_cast<float>(y);
  }
  _state.s1 = s1;
  _state.s2 = s2;
  StatesFlush();
}

void CLowCutFilter::StatesFlush() {
  _state.subnormalsFlush();
}

void CLowCutFilter::NonFiniteStateClear() {
  if (!std::isfinite(_state.s1) || !std::isfinite(_state.s2)) _state.reset();
}

}  // namespace Mavix
