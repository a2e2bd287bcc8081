/*
 * Raises one channel to a multiple of the host rate and brings it back, with a filter on each
 * side. Upsample fills the internal buffer and returns it, the caller works on it in place, and
 * Downsample filters that same buffer and picks out the frames. The two calls therefore belong
 * together, with the same frame count and no change of factor between them.
 */
#include "engine/Oversampler.h"

#include <algorithm>
#include <cmath>

#include "foundation/Assert.h"

namespace Mavix {

COversampler::COversampler() { _FiltersDesign(); }

void COversampler::DesignRateSet(float a_fHostRate) {
  if (a_fHostRate == m_fDesignRate) return;
  m_fDesignRate = a_fHostRate;
  _FiltersDesign();
}

void COversampler::FactorSet(int a_nFactor) {
  if (a_nFactor == m_nFactor) return;
  m_nFactor = a_nFactor;
  _FiltersDesign();
}

const Dsp::Cascade& COversampler::UpFilter(bool a_bHighQuality) const {
  return a_bHighQuality ? static_cast<const Dsp::Cascade&>(m_up32) : m_up4;
}

const Dsp::Cascade& COversampler::DownFilter(bool a_bHighQuality) const {
  return a_bHighQuality ? static_cast<const Dsp::Cascade&>(m_down32) : m_down4;
}

Dsp::Cascade& COversampler::UpFilterInUse() {
  return m_bHighQuality ? static_cast<Dsp::Cascade&>(m_up32) : m_up4;
}

Dsp::Cascade& COversampler::DownFilterInUse() {
  return m_bHighQuality ? static_cast<Dsp::Cascade&>(m_down32) : m_down4;
}

void COversampler::NonFiniteStatesClear() {
  // Only the pair in use can have changed since the last check.
  if (m_nFactor == 1) return;
  for (Dsp::Cascade* pFilter : {&UpFilterInUse(), &DownFilterInUse()}) {
    Dsp::BiquadState* const pStates = pFilter->states();
    for (int i = 0; i < pFilter->getNumStages(); ++i) {
      // The filters are recursive, so a NaN or infinity in one state would keep feeding back; both
      // states of the stage are reset together.
      if (!std::isfinite(pStates[i].s1) || !std::isfinite(pStates[i].s2)) pStates[i].reset();
    }
  }
}

// Both quality pairs are designed each time, so either can be selected without a new design. At a
// host rate of 44100 the corners are 19845 Hz and 21829.5 Hz.
void COversampler::_FiltersDesign() {
  const double fSampleRate = OversampledRate(m_fDesignRate, m_nFactor);
  m_up4.setup(4, fSampleRate, m_fDesignRate * 0.9 * 0.5);
  m_down4.setup(4, fSampleRate, m_fDesignRate * 0.9 * 0.5);
  m_up32.setup(32, fSampleRate, m_fDesignRate * 0.99 * 0.5);
  m_down32.setup(32, fSampleRate, m_fDesignRate * 0.99 * 0.5);
}

// Sized for MAX_FACTOR, so a later change of factor needs no new allocation. The buffer only
// grows, and its old contents are dropped.
void COversampler::BufferReserve(int a_nFrames) {
  if (a_nFrames <= m_nCapacity) return;
  m_pfBuffer.reset(new float[static_cast<size_t>(MAX_FACTOR) * a_nFrames]());
  m_nCapacity = a_nFrames;
}

float* COversampler::Upsample(const float* a_pfIn, int a_nFrames) {
  // At factor 1 the caller gets its own input back and processes it directly, which is why
  // Downsample has nothing to copy then.
  if (m_nFactor == 1) return const_cast<float*>(a_pfIn);
  MAVIX_ASSERT(a_nFrames <= m_nCapacity);
  const int nSamples = m_nFactor * a_nFrames;
  float* const pfBuffer = m_pfBuffer.get();
  std::fill(pfBuffer, pfBuffer + nSamples, 0.0f);
  const float fFactor = static_cast<float>(m_nFactor);
  for (int k = 0; k < a_nFrames; ++k) pfBuffer[k * m_nFactor] = a_pfIn[k] * fFactor;
  (m_bHighQuality ? static_cast<Dsp::Cascade&>(m_up32) : m_up4).process(nSamples, pfBuffer);
  return pfBuffer;
}

void COversampler::Downsample(float* a_pfOut, int a_nFrames) {
  if (m_nFactor == 1) return;
  MAVIX_ASSERT(a_nFrames <= m_nCapacity);
  float* const pfBuffer = m_pfBuffer.get();
  (m_bHighQuality ? static_cast<Dsp::Cascade&>(m_down32) : m_down4).process(m_nFactor * a_nFrames, pfBuffer);
  for (int k = 0; k < a_nFrames; ++k) a_pfOut[k] = pfBuffer[k * m_nFactor];
}

}  // namespace Mavix
