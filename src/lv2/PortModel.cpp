// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/PortModel.h"

#include <algorithm>

#include "engine/ParamTexts.h"
#include "engine/ParameterModel.h"
#include "shell/TagTable.h"

namespace Mavix::LV2 {

namespace {

// Half the band range in dB, as the store's display texts read it.
double _HalfRange(bool a_bScaleWide) { return a_bScaleWide ? 12.0 : 6.0; }

bool _IsBand(int a_nTag) { return a_nTag >= TAG_BAND_FIRST && a_nTag <= TAG_BAND_LAST; }

}  // namespace

int TagOfPort(uint32_t a_nPort) {
  if (a_nPort < PORT_PARAM_FIRST || a_nPort >= PORT_PARAM_FIRST + PORT_PARAM_COUNT) return 0;
  return TAG_TABLE[a_nPort - PORT_PARAM_FIRST];
}

uint32_t PortOfTag(int a_nTag) {
  for (uint32_t i = 0; i < PORT_PARAM_COUNT; ++i)
    if (TAG_TABLE[i] == a_nTag) return PORT_PARAM_FIRST + i;
  return PORT_COUNT;
}

std::string PortSymbol(uint32_t a_nPort) {
  const int nTag = TagOfPort(a_nPort);
  if (nTag == 0) return {};
  return nTag == TAG_BYPASS ? "enabled" : ParamSymbol(nTag);
}

float StoreValueOfPort(int a_nTag, float a_fPortValue, bool a_bScaleWide) {
  if (_IsBand(a_nTag)) {
    const double h = _HalfRange(a_bScaleWide);
    return static_cast<float>(std::clamp((static_cast<double>(a_fPortValue) + h) / (2.0 * h), 0.0, 1.0));
  }
  switch (a_nTag) {
    case TAG_INPUT_GAIN: return a_fPortValue / 2.0f;
    case TAG_BYPASS: return a_fPortValue != 0.0f ? 0.0f : 1.0f;
    default: return a_fPortValue;
  }
}

float PortValueOfStore(int a_nTag, float a_fStoreValue, bool a_bScaleWide) {
  if (_IsBand(a_nTag)) {
    const double h = _HalfRange(a_bScaleWide);
    return static_cast<float>(static_cast<double>(a_fStoreValue) * 2.0 * h - h);
  }
  switch (a_nTag) {
    case TAG_INPUT_GAIN: return a_fStoreValue * 2.0f;
    case TAG_BYPASS: return a_fStoreValue != 0.0f ? 0.0f : 1.0f;
    default: return a_fStoreValue;
  }
}

}  // namespace Mavix::LV2
