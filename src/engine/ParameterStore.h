#pragma once

#include <atomic>
#include <cstdint>

#include "engine/ParameterModel.h"

namespace Mavix {

// The 38 parameters and the overload indicator as the host, the editor and
// the textual patch see them. Every field is written and read whole and
// without order between fields: the host and editor threads store while the
// audio thread reads once per block.
class CParameterStore {
 public:
  CParameterStore();

  void Store(int a_nTag, float a_fValue, bool a_bNormalised);
  float Load(int a_nTag, bool a_bNormalised) const;
  static float Normalised(int a_nTag, float a_fValue, bool a_bNormalised);
  // At most 8 characters and a terminator; nothing for a tag outside 2..39.
  void DisplayWrite(int a_nTag, char* a_szText) const;

  // What the audio thread reads once per block.
  float BandGain(int a_nBand) const { return m_afBandGain[a_nBand].load(std::memory_order_relaxed); }
  float InputGain() const { return m_fInputGain.load(std::memory_order_relaxed); }
  bool Scale() const { return m_bScale.load(std::memory_order_relaxed); }
  bool LowCut() const { return m_bLowCut.load(std::memory_order_relaxed); }
  bool HighQuality() const { return m_bHighQuality.load(std::memory_order_relaxed); }
  int32_t OversamplingIndex() const { return m_nOversampling.load(std::memory_order_relaxed); }
  bool Bypass() const { return m_bBypass.load(std::memory_order_relaxed); }

  void IndicatorSet(bool a_bOverload) {
    m_fIndicator.store(a_bOverload ? 1.0f : 0.0f, std::memory_order_relaxed);
  }

 private:
  std::atomic<float> m_afBandGain[BAND_COUNT];
  std::atomic<float> m_fInputGain{ParamModel::UNITY};
  std::atomic<bool> m_bScale{false};
  std::atomic<float> m_fIndicator{0.0f};
  std::atomic<bool> m_bLowCut{false};
  std::atomic<bool> m_bHighQuality{false};
  std::atomic<int32_t> m_nOversampling{0};
  std::atomic<bool> m_bBypass{false};
};

}  // namespace Mavix
