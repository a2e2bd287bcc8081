// SPDX-License-Identifier: GPL-3.0-or-later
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
  // At most 8 characters and a terminator; nothing for a tag outside 2..39.
  void DisplayWrite(int a_nTag, char* a_szText) const;

  // What the audio thread reads once per block.
  float BandGain(int a_nBand) const { return _afBandGain[a_nBand].load(std::memory_order_relaxed); }
  float InputGain() const { return _fInputGain.load(std::memory_order_relaxed); }
  bool Scale() const { return _bScale.load(std::memory_order_relaxed); }
  bool LowCut() const { return _bLowCut.load(std::memory_order_relaxed); }
  bool HighQuality() const { return _bHighQuality.load(std::memory_order_relaxed); }
  int32_t OversamplingIndex() const { return _nOversampling.load(std::memory_order_relaxed); }
  bool Bypass() const { return _bBypass.load(std::memory_order_relaxed); }

  void IndicatorSet(bool a_bOverload) {
    _fIndicator.store(a_bOverload ? 1.0f : 0.0f, std::memory_order_relaxed);
  }

 private:
  std::atomic<float> _afBandGain[BAND_COUNT];
  std::atomic<float> _fInputGain{ParamModel::UNITY};
  std::atomic<bool> _bScale{false};
  std::atomic<float> _fIndicator{0.0f};
  std::atomic<bool> _bLowCut{false};
  std::atomic<bool> _bHighQuality{false};
  std::atomic<int32_t> _nOversampling{0};
  std::atomic<bool> _bBypass{false};
};

}  // namespace Mavix
