// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/params/ParameterTable.h"

namespace Mavix {

// The parameters and the overload indicator as the host, the editor and the
// textual patch see them, each kept as its row's kind says. Every field is
// written and read whole and without order between fields: the host and
// editor threads store while the audio thread reads once per block.
class CParameterStore {
 public:
  CParameterStore();

  void Store(int a_nTag, float a_fValue, bool a_bNormalised);
  float Load(int a_nTag, bool a_bNormalised) const;
  // At most 8 characters and a terminator; nothing for a tag that names no parameter.
  void DisplayWrite(int a_nTag, char* a_szText) const;

  // What the audio thread reads once per block.
  float BandGain(int a_nBand) const { return _Value(BandTag(a_nBand)); }
  // ParamModel::EffectiveGain of every band's gain.
  void BandGainsEffective(float (&a_afGains)[BAND_COUNT]) const;
  // Whether a value was stored since the last call, for the one reader that
  // takes the values once per block: asked before it reads them, false says
  // that none has changed since. Costs the writers a plain store.
  bool ChangedTake() {
    return _bChanged.load(std::memory_order_relaxed) && _bChanged.exchange(false, std::memory_order_acquire);
  }
  float InputGain() const { return _Value(TAG_INPUT_GAIN); }
  bool Scale() const { return _Value(TAG_SCALE) != 0.0f; }
  bool LowCut() const { return _Value(TAG_LOW_CUT) != 0.0f; }
  bool HighQuality() const { return _Value(TAG_HIGH_QUALITY) != 0.0f; }
  int32_t OversamplingIndex() const { return _anIndex[TAG_OVERSAMPLING - TAG_FIRST].load(std::memory_order_relaxed); }
  bool Bypass() const { return _Value(TAG_BYPASS) != 0.0f; }

  void IndicatorSet(bool a_bOverload) {
    _fIndicator.store(a_bOverload ? 1.0f : 0.0f, std::memory_order_relaxed);
  }

 private:
  float _Value(int a_nTag) const { return _afValue[a_nTag - TAG_FIRST].load(std::memory_order_relaxed); }

  // By tag: gains as given, toggles as 0 or 1; a choice keeps its index.
  std::atomic<float> _afValue[TAG_COUNT];
  std::atomic<int32_t> _anIndex[TAG_COUNT];
  std::atomic<float> _fIndicator{0.0f};
  std::atomic<bool> _bChanged{true};
};

}  // namespace Mavix
