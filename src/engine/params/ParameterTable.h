// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/params/ParameterModel.h"

// Every parameter, described once. The rows are in the order in which hosts
// list the parameters (a row's position is its host index); the store, the
// display texts, the host's tag table, the LV2 ports and their Turtle and the
// editor's controls all derive from a row and its kind.

namespace Mavix {

enum class eParamKind : uint8_t {
  BandGain,    // 0..1 over the band range Scale selects; 0.5 is 0 dB
  GainFactor,  // 0..1 standing for a factor of twice the value; 0.5 is unity
  Toggle,      // off or on: any value but 0 (NaN included) is on
  Choice,      // an index into the row's texts; normalised, the nearest index
};

inline constexpr int PARAM_TEXT_COUNT_MAX = 4;

struct SParamRow {
  int nTag;
  const char* szName;      // the host's 8-character field, as hosts show it
  const char* szFullName;  // for formats with room for more
  const char* szSymbol;    // for formats that name parameters by symbol
  const char* szUnit;
  eParamKind eKind;
  float fDefault;  // as the store keeps it: plain
  // Toggle: the texts for off and on; Choice: one per index.
  const char* aszTexts[PARAM_TEXT_COUNT_MAX];
  // LV2 offers this switch as the host's own enable switch, its inverse.
  bool bLV2Enabled;

  constexpr int TextCount() const {
    int n = 0;
    while (n < PARAM_TEXT_COUNT_MAX && aszTexts[n]) ++n;
    return n;
  }
  constexpr bool IsFader() const { return eKind == eParamKind::BandGain || eKind == eParamKind::GainFactor; }
};

namespace ParamTableDetail {
constexpr SParamRow Band(int a_nBand, const char* a_szName, const char* a_szSymbol) {
  return {BandTag(a_nBand), a_szName, a_szName, a_szSymbol, "dB", eParamKind::BandGain, ParamModel::UNITY, {}, false};
}
}  // namespace ParamTableDetail

inline constexpr SParamRow PARAM_TABLE[] = {
    ParamTableDetail::Band(0, "15 Hz", "band_15hz"),
    ParamTableDetail::Band(1, "20 Hz", "band_20hz"),
    ParamTableDetail::Band(2, "25 Hz", "band_25hz"),
    ParamTableDetail::Band(3, "31.5 Hz", "band_31_5hz"),
    ParamTableDetail::Band(4, "40 Hz", "band_40hz"),
    ParamTableDetail::Band(5, "50 Hz", "band_50hz"),
    ParamTableDetail::Band(6, "63 Hz", "band_63hz"),
    ParamTableDetail::Band(7, "80 Hz", "band_80hz"),
    ParamTableDetail::Band(8, "100 Hz", "band_100hz"),
    ParamTableDetail::Band(9, "125 Hz", "band_125hz"),
    ParamTableDetail::Band(10, "160 Hz", "band_160hz"),
    ParamTableDetail::Band(11, "200 Hz", "band_200hz"),
    ParamTableDetail::Band(12, "250 Hz", "band_250hz"),
    ParamTableDetail::Band(13, "315 Hz", "band_315hz"),
    ParamTableDetail::Band(14, "400 Hz", "band_400hz"),
    ParamTableDetail::Band(15, "500 Hz", "band_500hz"),
    ParamTableDetail::Band(16, "630 Hz", "band_630hz"),
    ParamTableDetail::Band(17, "800 Hz", "band_800hz"),
    ParamTableDetail::Band(18, "1000 Hz", "band_1000hz"),
    ParamTableDetail::Band(19, "1250 Hz", "band_1250hz"),
    ParamTableDetail::Band(20, "1600 Hz", "band_1600hz"),
    ParamTableDetail::Band(21, "2000 Hz", "band_2000hz"),
    ParamTableDetail::Band(22, "2500 Hz", "band_2500hz"),
    ParamTableDetail::Band(23, "3150 Hz", "band_3150hz"),
    ParamTableDetail::Band(24, "4000 Hz", "band_4000hz"),
    ParamTableDetail::Band(25, "5000 Hz", "band_5000hz"),
    ParamTableDetail::Band(26, "6300 Hz", "band_6300hz"),
    ParamTableDetail::Band(27, "8000 Hz", "band_8000hz"),
    ParamTableDetail::Band(28, "10000 Hz", "band_10000hz"),
    ParamTableDetail::Band(29, "12500 Hz", "band_12500hz"),
    ParamTableDetail::Band(30, "16000 Hz", "band_16000hz"),
    ParamTableDetail::Band(31, "20000 Hz", "band_20000hz"),
    {TAG_INPUT_GAIN, "Input Ga", "Input Gain", "input_gain", "", eParamKind::GainFactor, ParamModel::UNITY, {}, false},
    {TAG_SCALE, "Scale", "Scale", "scale", "", eParamKind::Toggle, 0.0f, {"+/-6 dB", "+/-12 dB"}, false},
    {TAG_LOW_CUT, "Low Cut ", "Low Cut", "low_cut", "", eParamKind::Toggle, 0.0f, {"Out", "In"}, false},
    {TAG_HIGH_QUALITY, "High Qua", "High Quality", "high_quality", "", eParamKind::Toggle, 0.0f, {"Off", "On"}, false},
    {TAG_OVERSAMPLING, "Oversamp", "Oversampling", "oversampling", "", eParamKind::Choice, 0.0f,
     {"OS x1", "OS x2", "OS x4", "OS x8"}, false},
    {TAG_BYPASS, "Bypass", "Bypass", "bypass", "", eParamKind::Toggle, 0.0f, {"Off", "On"}, true},
};

inline constexpr int PARAM_COUNT = static_cast<int>(sizeof PARAM_TABLE / sizeof PARAM_TABLE[0]);

namespace ParamTableDetail {
struct SRowOfTag {
  int an[TAG_COUNT];
};
constexpr SRowOfTag RowsOfTags() {
  SRowOfTag rows{};
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (IsParamTag(PARAM_TABLE[i].nTag)) rows.an[PARAM_TABLE[i].nTag - TAG_FIRST] = i;
  return rows;
}
inline constexpr SRowOfTag ROW_OF_TAG = RowsOfTags();
}  // namespace ParamTableDetail

// The row of a parameter tag, or nullptr for a tag that names no parameter.
constexpr const SParamRow* ParamRowOf(int a_nTag) {
  return IsParamTag(a_nTag) ? &PARAM_TABLE[ParamTableDetail::ROW_OF_TAG.an[a_nTag - TAG_FIRST]] : nullptr;
}

constexpr bool IsHostIndex(int a_nIndex) { return a_nIndex >= 0 && a_nIndex < PARAM_COUNT; }

namespace ParamTableDetail {
// Every tag of the model has exactly one row, the oversampling choice's texts
// are its factors, and the band rows are in band order.
constexpr bool TableIsWhole() {
  if (PARAM_COUNT != TAG_COUNT) return false;
  for (int nTag = TAG_FIRST; nTag <= TAG_LAST; ++nTag)
    if (ParamRowOf(nTag)->nTag != nTag) return false;
  for (int b = 0; b < BAND_COUNT; ++b)
    if (PARAM_TABLE[b].nTag != BandTag(b)) return false;
  return ParamRowOf(TAG_OVERSAMPLING)->TextCount() == ParamModel::OVERSAMPLING_INDEX_COUNT;
}
static_assert(TableIsWhole(), "one row per parameter tag");
}  // namespace ParamTableDetail

}  // namespace Mavix
