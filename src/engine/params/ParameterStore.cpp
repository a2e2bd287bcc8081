// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/params/ParameterStore.h"

#include "engine/params/ParamValues.h"

namespace Mavix {

CParameterStore::CParameterStore() {
  for (const SParamRow& rRow : PARAM_TABLE) {
    _afValue[rRow.nTag - TAG_FIRST].store(rRow.fDefault, std::memory_order_relaxed);
    _anIndex[rRow.nTag - TAG_FIRST].store(static_cast<int32_t>(rRow.fDefault), std::memory_order_relaxed);
  }
}

void CParameterStore::Store(int a_nTag, float a_fValue, bool a_bNormalised) {
  const SParamRow* pRow = ParamRowOf(a_nTag);
  if (!pRow) return;
  if (pRow->eKind == eParamKind::Choice)
    _anIndex[a_nTag - TAG_FIRST].store(ParamModel::ChoiceIndex(a_fValue, a_bNormalised, pRow->TextCount()),
                                       std::memory_order_relaxed);
  else
    _afValue[a_nTag - TAG_FIRST].store(ParamPlain(a_nTag, a_fValue, a_bNormalised), std::memory_order_relaxed);
}

float CParameterStore::Load(int a_nTag, bool a_bNormalised) const {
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
