// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/Oversampler.h"

#include <algorithm>
#include <cmath>

#include "foundation/Assert.h"

namespace Mavix {

// Keeps two pairs of low-pass filters and one buffer that Upsample fills and Downsample later
// reads back, so whatever runs in between must work in place on the pointer Upsample returned. At
// factor 1 neither filter nor buffer is used. At a higher factor BufferReserve must have made room
// for the block first. After a pair has been appended to a fused chain, that chain may hold the
// filters' states, so the public filter getters have it publish them before they return a filter.
COversampler::COversampler() { _FiltersDesign(); }

void COversampler::DesignRateSet(float a_fHostRate) {
  // An unchanged rate must not reach the design, which would clear the filter states in the middle
  // of the audio.
  if (a_fHostRate == _fDesignRate) return;
  _fDesignRate = a_fHostRate;
  _FiltersDesign();
}

void COversampler::FactorSet(int a_nFactor) {
  if (a_nFactor == _nFactor) return;
  _nFactor = a_nFactor;
  _FiltersDesign();
}

const Dsp::Cascade& COversampler::UpFilter(bool a_bHighQuality) const {
  if (_pChain) _pChain->StatesPublish();
  // The two operands are different template classes; casting one to the base gives the conditional
  // a common type.
  return a_bHighQuality ? static_cast<const Dsp::Cascade&>(_up32) : _up4;
}

const Dsp::Cascade& COversampler::DownFilter(bool a_bHighQuality) const {
  if (_pChain) _pChain->StatesPublish();
  return a_bHighQuality ? static_cast<const Dsp::Cascade&>(_down32) : _down4;
}

Dsp::Cascade& COversampler::_UpFilterInUse() {
  return _bHighQuality ? static_cast<Dsp::Cascade&>(_up32) : _up4;
}

Dsp::Cascade& COversampler::_DownFilterInUse() {
  return _bHighQuality ? static_cast<Dsp::Cascade&>(_down32) : _down4;
}

namespace {

void _NonFiniteStatesClear(Dsp::Cascade& a_rFilter) {
  Dsp::BiquadState* const pStates = a_rFilter.states();
  for (int i = 0; i < a_rFilter.getNumStages(); ++i) {
    // Both values go together: a recursive section would keep feeding a NaN in either one back
    // into itself.
    if (!std::isfinite(pStates[i].s1) || !std::isfinite(pStates[i].s2)) pStates[i].reset();
  }
}

}  // namespace

// Only the filters in use can have changed since the last check.
void COversampler::UpStatesNonFiniteClear() {
  if (_nFactor != 1) _NonFiniteStatesClear(_UpFilterInUse());
}

void COversampler::DownStatesNonFiniteClear() {
  if (_nFactor != 1) _NonFiniteStatesClear(_DownFilterInUse());
}

void COversampler::_FiltersDesign() {
  const double fSampleRate = OversampledRate(_fDesignRate, _nFactor);
  // At a 48000 Hz host rate the corners are 21600 Hz here and 23760 Hz for order 32, whatever the
  // factor.
  _up4.setup(4, fSampleRate, _fDesignRate * 0.9 * 0.5);
  _down4.setup(4, fSampleRate, _fDesignRate * 0.9 * 0.5);
  _up32.setup(MAX_ORDER, fSampleRate, _fDesignRate * 0.99 * 0.5);
  _down32.setup(MAX_ORDER, fSampleRate, _fDesignRate * 0.99 * 0.5);
}

void COversampler::BufferReserve(int a_nFrames) {
  if (a_nFrames <= _nCapacity) return;
  // Sized for the largest factor, so a later FactorSet needs no new buffer: 512 frames take 4096
  // floats. Old samples are not carried over.
  _pfBuffer.reset(new float[static_cast<size_t>(MAX_FACTOR) * a_nFrames]());
  _nCapacity = a_nFrames;
}

float* COversampler::Upsample(const float* a_pfIn, int a_nFrames) {
  // The caller gets its own input back and may write through it, so the input must be writable
  // memory.
  if (_nFactor == 1) return const_cast<float*>(a_pfIn);
  MAVIX_ASSERT(a_nFrames <= _nCapacity);
  const int nSamples = _nFactor * a_nFrames;
  float* const pfBuffer = _pfBuffer.get();
  std::fill(pfBuffer, pfBuffer + nSamples, 0.0f);
  const float fFactor = static_cast<float>(_nFactor);
  // The gain makes up for the zeros: at factor 4 a 0.5 becomes 2, 0, 0, 0, whose mean is 0.5
  // again.
  for (int k = 0; k < a_nFrames; ++k) pfBuffer[k * _nFactor] = a_pfIn[k] * fFactor;
  _UpFilterInUse().process(nSamples, pfBuffer);
  return pfBuffer;
}

void COversampler::Downsample(float* a_pfOut, int a_nFrames) {
  if (_nFactor == 1) return;
  MAVIX_ASSERT(a_nFrames <= _nCapacity);
  float* const pfBuffer = _pfBuffer.get();
  _DownFilterInUse().process(_nFactor * a_nFrames, pfBuffer);
  for (int k = 0; k < a_nFrames; ++k) a_pfOut[k] = pfBuffer[k * _nFactor];
}

bool COversampler::UpChainAppend(COversampler& a_rOther, Chain::CSections& a_rChain) {
  // Tested before _pChain is set, so a mismatch leaves both channels' chain pointers as they were.
  if (_nFactor != a_rOther._nFactor || _bHighQuality != a_rOther._bHighQuality) return false;
  _pChain = a_rOther._pChain = &a_rChain;
  // The zero-stuffed input is exact in single precision: no rounding in front.
  return _nFactor == 1 || a_rChain.CascadeAppend(_UpFilterInUse(), a_rOther._UpFilterInUse(), false);
}

bool COversampler::DownChainAppend(COversampler& a_rOther, Chain::CSections& a_rChain) {
  if (_nFactor != a_rOther._nFactor || _bHighQuality != a_rOther._bHighQuality) return false;
  _pChain = a_rOther._pChain = &a_rChain;
  // Downsample filters the float samples the sections before it stored.
  return _nFactor == 1 || a_rChain.CascadeAppend(_DownFilterInUse(), a_rOther._DownFilterInUse(), true);
}

}  // namespace Mavix
