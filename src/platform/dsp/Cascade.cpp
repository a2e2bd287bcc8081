#include "platform/dsp/Cascade.h"

#include "foundation/Assert.h"

namespace Dsp {

const Biquad& Cascade::operator[](int index) const {
  MAVIX_ASSERT(index >= 0 && index < m_numStages);
  return m_storage.stageArray[index];
}

const BiquadState& Cascade::state(int index) const {
  MAVIX_ASSERT(index >= 0 && index < m_numStages);
  return m_storage.stateArray[index];
}

Biquad& Cascade::stage(int index) {
  MAVIX_ASSERT(index >= 0 && index < m_numStages);
  return m_storage.stageArray[index];
}

void Cascade::setCascadeStorage(const Storage& storage) {
  MAVIX_ASSERT(storage.maxStages > 0 && storage.stageArray && storage.stateArray);
  m_storage = storage;
  m_numStages = 0;
}

void Cascade::setNumStages(int numStages) {
  MAVIX_ASSERT(numStages >= 0 && numStages <= m_storage.maxStages);
  m_numStages = numStages;
}

std::complex<double> Cascade::response(double normalisedFrequency) const {
  std::complex<double> h = 1.0;
  for (int i = 0; i < m_numStages; ++i) h *= m_storage.stageArray[i].response(normalisedFrequency);
  return h;
}

void Cascade::reset() {
  for (int i = 0; i < m_numStages; ++i) m_storage.stateArray[i].reset();
}

void Cascade::process(int numSamples, float* data) {
  if (m_numStages == 0) return;
  const Biquad* const stages = m_storage.stageArray;
  BiquadState* const states = m_storage.stateArray;
  for (int n = 0; n < numSamples; ++n) {
    m_alternatingTerm = -m_alternatingTerm;
    double x = data[n];
    for (int i = 0; i < m_numStages; ++i) {
      const Biquad& c = stages[i];
      BiquadState& s = states[i];
      double w = x - c.a1 * s.s1 - c.a2 * s.s2;
      if (i == 0) w += m_alternatingTerm;
      const double y = c.b0 * w + c.b1 * s.s1 + c.b2 * s.s2;
      s.s2 = s.s1;
      s.s1 = w;
      x = y;
    }
    data[n] = static_cast<float>(x);
  }
}

}  // namespace Dsp
