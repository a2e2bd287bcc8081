// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/PortModel.h"

#include <algorithm>

#include "engine/params/ParamTexts.h"
#include "engine/params/ParameterModel.h"

namespace Mavix::LV2 {

// Ports and parameters are matched by position: the port at PORT_PARAM_FIRST + i carries row i of
// PARAM_TABLE, so reordering the table moves the ports. The two converters undo each other kind by
// kind, except that a band gain is clamped on its way to the store. A value whose tag has no row
// passes through unchanged.
int TagOfPort(uint32_t a_nPort) {
  if (a_nPort < PORT_PARAM_FIRST || a_nPort >= PORT_PARAM_FIRST + PORT_PARAM_COUNT) return 0;
  return PARAM_TABLE[a_nPort - PORT_PARAM_FIRST].nTag;
}

uint32_t PortOfTag(int a_nTag) {
  for (uint32_t i = 0; i < PORT_PARAM_COUNT; ++i)
    if (PARAM_TABLE[i].nTag == a_nTag) return PORT_PARAM_FIRST + i;
  return PORT_COUNT;
}

std::string PortSymbol(uint32_t a_nPort) {
  const SParamRow* pRow = ParamRowOf(TagOfPort(a_nPort));
  if (!pRow) return {};
  return pRow->bLV2Enabled ? "enabled" : pRow->szSymbol;
}

float StoreValueOfPort(int a_nTag, float a_fPortValue, bool a_bScaleWide) {
  const SParamRow* pRow = ParamRowOf(a_nTag);
  if (!pRow) return a_fPortValue;
  switch (pRow->eKind) {
    case eParamKind::BandGain: {
      const double h = ParamModel::BandRangeDb(a_bScaleWide);
      // With h = 12, 6 dB gives 18 / 24 = 0.75. With h = 6, 9 dB gives 15 / 12 = 1.25, which the
      // clamp turns into 1.
      return static_cast<float>(std::clamp((static_cast<double>(a_fPortValue) + h) / (2.0 * h), 0.0, 1.0));
    }
    case eParamKind::GainFactor: return a_fPortValue / 2.0f;
    case eParamKind::Toggle:
      // The comparison makes any non-zero port value exactly 0 in the store.
      if (pRow->bLV2Enabled) return a_fPortValue != 0.0f ? 0.0f : 1.0f;
      return a_fPortValue;
    case eParamKind::Choice: return a_fPortValue;
  }
  return a_fPortValue;
}

float PortValueOfStore(int a_nTag, float a_fStoreValue, bool a_bScaleWide) {
  const SParamRow* pRow = ParamRowOf(a_nTag);
  if (!pRow) return a_fStoreValue;
  switch (pRow->eKind) {
    case eParamKind::BandGain: {
      const double h = ParamModel::BandRangeDb(a_bScaleWide);
      // Nothing is clamped here: 0.75 gives 6 dB with h = 12 and 3 dB with h = 6.
      return static_cast<float>(static_cast<double>(a_fStoreValue) * 2.0 * h - h);
    }
    case eParamKind::GainFactor: return a_fStoreValue * 2.0f;
    case eParamKind::Toggle:
      if (pRow->bLV2Enabled) return a_fStoreValue != 0.0f ? 0.0f : 1.0f;
      return a_fStoreValue;
    case eParamKind::Choice: return a_fStoreValue;
  }
  return a_fStoreValue;
}

}  // namespace Mavix::LV2
