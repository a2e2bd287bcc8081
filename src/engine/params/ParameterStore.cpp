// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/params/ParameterStore.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/params/ParamValues.h"

namespace Mavix {

// Holds the current parameter values in atomics, one slot per tag, and fills them from the table's
// defaults at construction. A choice lives in the index array and the other kinds in the float
// array; Store and Load pick the array by the row's kind, so both must agree on it. Store raises
// the change flag after the value, which lets the once-per-block reader skip blocks in which
// nothing moved.
CParameterStore::CParameterStore() {
  for (const SParamRow& rRow : PARAM_TABLE) {
    _afValue[rRow.nTag - TAG_FIRST].store(rRow.fDefault, std::memory_order_relaxed);
    _anIndex[rRow.nTag - TAG_FIRST].store(static_cast<int32_t>(rRow.fDefault), std::memory_order_relaxed);
  }
}

void CParameterStore::BandGainsEffective(float (&a_afGains)[BAND_COUNT]) const {
  // The atomics are read one by one into a plain array first; the clamping below then works on
  // that copy and leaves the stored values as given.
  for (int b = 0; b < BAND_COUNT; ++b) a_afGains[b] = BandGain(b);
  int b = 0;
#if defined(__SSE2__)
  // EffectiveGain four at a time: max and min return their second operand
  // when both are equal or one is NaN, so -0 stays -0 as in std::clamp, and
  // NaN becomes unity.
  const __m128 vZero = _mm_setzero_ps(), vOne = _mm_set1_ps(1.0f), vUnity = _mm_set1_ps(ParamModel::UNITY);
  for (; b + 4 <= BAND_COUNT; b += 4) {
    const __m128 v = _mm_loadu_ps(a_afGains + b);
    const __m128 vClamped = _mm_min_ps(vOne, _mm_max_ps(vZero, v));
    const __m128 vNan = _mm_cmpunord_ps(v, v);
    _mm_storeu_ps(a_afGains + b, _mm_or_ps(_mm_and_ps(vNan, vUnity), _mm_andnot_ps(vNan, vClamped)));
  }
#endif
  // Takes the bands the vector loop did not reach: none of the 32 with SSE2, all of them without
  // it.
  for (; b < BAND_COUNT; ++b) a_afGains[b] = ParamModel::EffectiveGain(a_afGains[b]);
}

void CParameterStore::Store(int a_nTag, float a_fValue, bool a_bNormalised) {
  const SParamRow* pRow = ParamRowOf(a_nTag);
  if (!pRow) return;
  if (pRow->eKind == eParamKind::Choice)
    _anIndex[a_nTag - TAG_FIRST].store(ParamModel::ChoiceIndex(a_fValue, a_bNormalised, pRow->TextCount()),
                                       std::memory_order_relaxed);
  else
    _afValue[a_nTag - TAG_FIRST].store(ParamPlain(a_nTag, a_fValue, a_bNormalised), std::memory_order_relaxed);
  // Release after the relaxed value store: a reader whose ChangedTake sees this flag also sees the
  // value stored before it.
  _bChanged.store(true, std::memory_order_release);
}

float CParameterStore::Load(int a_nTag, bool a_bNormalised) const {
  // The indicator's tag is -3 and has no row, so it must be answered before the lookup would
  // return 0.
  if (a_nTag == TAG_INDICATOR) return _fIndicator.load(std::memory_order_relaxed);
  const SParamRow* pRow = ParamRowOf(a_nTag);
  if (!pRow) return 0.0f;
  if (pRow->eKind != eParamKind::Choice) return _Value(a_nTag);
  const float fIndex = static_cast<float>(_anIndex[a_nTag - TAG_FIRST].load(std::memory_order_relaxed));
  return a_bNormalised ? ParamNormalised(a_nTag, fIndex, false) : fIndex;
}

void CParameterStore::DisplayWrite(int a_nTag, char* a_szText) const {
  if (IsParamTag(a_nTag)) ParamDisplayWrite(a_nTag, Load(a_nTag, false), Scale(), a_szText);
}

}  // namespace Mavix
