// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The parameter model: how the system numbers its parameters and what a
// stored value means. Every part that reads or writes a parameter (store,
// engine, editor, patch and tests) takes these rules from here.

namespace Mavix {

// Parameter tags: the numbers by which the system names its parameters.
inline constexpr int TAG_BAND_FIRST = 2;  // band b has tag 2 + b
inline constexpr int TAG_BAND_LAST = 33;
inline constexpr int TAG_INPUT_GAIN = 34;
inline constexpr int TAG_SCALE = 35;
inline constexpr int TAG_LOW_CUT = 36;
inline constexpr int TAG_OVERSAMPLING = 37;
inline constexpr int TAG_HIGH_QUALITY = 38;
inline constexpr int TAG_BYPASS = 39;
inline constexpr int TAG_INDICATOR = -3;  // read-only

inline constexpr int TAG_FIRST = TAG_BAND_FIRST;
inline constexpr int TAG_LAST = TAG_BYPASS;
inline constexpr int TAG_COUNT = TAG_LAST - TAG_FIRST + 1;

inline constexpr int BAND_COUNT = TAG_BAND_LAST - TAG_BAND_FIRST + 1;

constexpr bool IsParamTag(int a_nTag) { return a_nTag >= TAG_FIRST && a_nTag <= TAG_LAST; }
constexpr bool IsBandTag(int a_nTag) { return a_nTag >= TAG_BAND_FIRST && a_nTag <= TAG_BAND_LAST; }
constexpr int BandTag(int a_nBand) { return TAG_BAND_FIRST + a_nBand; }
constexpr int BandOfTag(int a_nTag) { return a_nTag - TAG_BAND_FIRST; }

namespace ParamModel {

// The normalised band or input gain that changes nothing: 0 dB, a factor of 1.
inline constexpr float UNITY = 0.5f;

// The gain a stored band or input gain value stands for. Values are stored as
// the host or a patch gives them; outside 0..1 they count as the nearer end,
// and NaN, which has no nearer end, as unity.
inline float EffectiveGain(float a_fStored) {
  if (std::isnan(a_fStored)) return UNITY;
  return std::clamp(a_fStored, 0.0f, 1.0f);
}

// A band whose effective gain is unity passes the signal unchanged: the
// engine leaves it out of the chain, samples and state untouched.
constexpr bool PassesUnchanged(double a_fEffectiveGain) { return a_fEffectiveGain == UNITY; }

// The band gain range either side of 0 dB that Scale selects.
constexpr double BandRangeDb(bool a_bWide) { return a_bWide ? 12.0 : 6.0; }
// The band gain in dB that a normalised value gives: v * 2r - r.
constexpr double BandGainDb(double a_fValue, bool a_bWide) {
  return a_fValue * (2.0 * BandRangeDb(a_bWide)) - BandRangeDb(a_bWide);
}

// The linear factor of the input gain stage for an effective input gain.
constexpr float InputGainFactor(float a_fEffectiveGain) { return 2.0f * a_fEffectiveGain; }

// Oversampling is stored as an index; 0..3 select the factors 1, 2, 4, 8.
inline constexpr int32_t OVERSAMPLING_INDEX_COUNT = 4;
constexpr bool IsOversamplingIndex(int32_t a_nIndex) {
  return a_nIndex >= 0 && a_nIndex < OVERSAMPLING_INDEX_COUNT;
}
constexpr int OversamplingFactor(int32_t a_nIndex) { return 1 << a_nIndex; }
// The factor after an index is stored: an index that selects no factor keeps
// the factor in use.
constexpr int OversamplingFactorAfter(int32_t a_nIndex, int a_nFactorInUse) {
  return IsOversamplingIndex(a_nIndex) ? OversamplingFactor(a_nIndex) : a_nFactorInUse;
}

// The index a choice of a_nCount texts takes from a value: the normalised
// value goes to the nearest index ((n - 1)v + 0.5 truncated), the plain value
// is truncated. Truncation saturates instead of overflowing; NaN gives -1, an
// index that selects nothing.
inline int32_t ChoiceIndex(float a_fValue, bool a_bNormalised, int a_nCount) {
  const float fIndex = a_bNormalised ? static_cast<float>(a_nCount - 1) * a_fValue + 0.5f : a_fValue;
  if (std::isnan(fIndex)) return -1;
  if (fIndex >= 2147483648.0f) return INT32_MAX;
  if (fIndex <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(fIndex);
}
// The normalised form of a plain index.
constexpr float ChoiceNormalised(float a_fIndex, int a_nCount) {
  return a_fIndex / static_cast<float>(a_nCount - 1);
}

inline int32_t OversamplingIndex(float a_fValue, bool a_bNormalised) {
  return ChoiceIndex(a_fValue, a_bNormalised, OVERSAMPLING_INDEX_COUNT);
}
constexpr float OversamplingNormalised(float a_fIndex) {
  return ChoiceNormalised(a_fIndex, OVERSAMPLING_INDEX_COUNT);
}

}  // namespace ParamModel

}  // namespace Mavix
