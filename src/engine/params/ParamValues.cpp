// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/params/ParamValues.h"

#include <cstdio>

namespace Mavix {

namespace {

// Turns parameter values into their plain, normalised or displayed form, with the rule chosen by
// the kind in the parameter's table row. No state is kept here: the row and the ParamModel
// arithmetic decide every result. Display text passes through one bounded copy that always adds a
// terminator, so a buffer of nine characters is enough.
void _CopyAtMost(char* a_szText, const char* a_szSource, int a_nMaxChars) {
  int i = 0;
  for (; i < a_nMaxChars && a_szSource[i] != '\0'; ++i) a_szText[i] = a_szSource[i];
  a_szText[i] = '\0';
}

// A formatted number keeps at most 7 characters.
void _NumberWrite(char* a_szText, const char* a_szFormat, float a_f) {
  char szNumber[64];
  // Even the largest float prints in well under 64 characters, so the only cut is the one to 7
  // below.
  std::snprintf(szNumber, sizeof szNumber, a_szFormat, static_cast<double>(a_f));
  _CopyAtMost(a_szText, szNumber, 7);
}

int32_t _Index(const SParamRow& a_rRow, float a_fValue, bool a_bNormalised) {
  return ParamModel::ChoiceIndex(a_fValue, a_bNormalised, a_rRow.TextCount());
}

}  // namespace

float ParamPlain(int a_nTag, float a_fValue, bool a_bNormalised) {
  const SParamRow* pRow = ParamRowOf(a_nTag);
  if (!pRow) return 0.0f;
  switch (pRow->eKind) {
    case eParamKind::Toggle: return a_fValue != 0.0f ? 1.0f : 0.0f;  // NaN counts as not equal
    case eParamKind::Choice: return static_cast<float>(_Index(*pRow, a_fValue, a_bNormalised));
    default: return a_fValue;
  }
}

float ParamNormalised(int a_nTag, float a_fValue, bool a_bNormalised) {
  const SParamRow* pRow = ParamRowOf(a_nTag);
  if (a_bNormalised || !pRow || pRow->eKind != eParamKind::Choice) return a_fValue;
  // Index 2 of 4 texts gives 2 / 3, about 0.667.
  return ParamModel::ChoiceNormalised(a_fValue, pRow->TextCount());
}

void ParamDisplayWrite(int a_nTag, float a_fPlain, bool a_bScaleWide, char* a_szText) {
  const SParamRow* pRow = ParamRowOf(a_nTag);
  if (!pRow) return;
  switch (pRow->eKind) {
    case eParamKind::BandGain: {
      // A stored 0.75 is 0.75 * 12 - 6 = 3 dB, shown as "+3.00"; with the wide scale it is
      // "+6.00".
      const float p = static_cast<float>(ParamModel::BandGainDb(a_fPlain, a_bScaleWide));
      _NumberWrite(a_szText, p > 0.0f ? "+%.2f" : "%.2f", p);
      break;
    }
    case eParamKind::GainFactor:
      _NumberWrite(a_szText, "%.1f", static_cast<float>(2.0 * static_cast<double>(a_fPlain)));
      break;
    case eParamKind::Toggle: _CopyAtMost(a_szText, pRow->aszTexts[a_fPlain != 0.0f ? 1 : 0], 8); break;
    case eParamKind::Choice: {
      const int32_t nIndex = _Index(*pRow, a_fPlain, false);
      // The index can be -1 (from NaN) or past the last text, so it is checked before it selects
      // one.
      _CopyAtMost(a_szText, nIndex >= 0 && nIndex < pRow->TextCount() ? pRow->aszTexts[nIndex] : "", 8);
      break;
    }
  }
}

}  // namespace Mavix
