// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterStore.h"

#include <cstdio>

namespace Mavix {

namespace {

const char* const k_aszOversampling[ParamModel::OVERSAMPLING_INDEX_COUNT] = {"OS x1", "OS x2", "OS x4", "OS x8"};

// Writes up to a_nMaxChars characters plus the terminator, so the target needs one more place than
// the limit.
void _CopyAtMost(char* a_szText, const char* a_szSource, int a_nMaxChars) {
  int i = 0;
  for (; i < a_nMaxChars && a_szSource[i] != '\0'; ++i) a_szText[i] = a_szSource[i];
  a_szText[i] = '\0';
}

// A formatted number keeps at most 7 characters.
void _NumberWrite(char* a_szText, const char* a_szFormat, float a_f) {
  // Formatted at full length first and cut afterwards: -1234.567 with two decimals becomes
  // "-1234.57" and is kept as "-1234.5".
  char szNumber[64];
  std::snprintf(szNumber, sizeof szNumber, a_szFormat, static_cast<double>(a_f));
  _CopyAtMost(a_szText, szNumber, 7);
}

// "+/-12 dB" uses all 8 characters, so callers must provide 9.
void _TextWrite(char* a_szText, const char* a_szFixed) { _CopyAtMost(a_szText, a_szFixed, 8); }

}  // namespace

// The array has no initialiser in the class, unlike the other fields, so the bands get their
// starting value here.
CParameterStore::CParameterStore() {
  for (auto& fGain : _afBandGain) fGain.store(ParamModel::UNITY, std::memory_order_relaxed);
}

void CParameterStore::Store(int a_nTag, float a_fValue, bool a_bNormalised) {
  const auto relaxed = std::memory_order_relaxed;
  // Any value but zero switches on, 0.001 as well as 1; -0.0 compares equal to zero and switches
  // off.
  const bool bSwitch = a_fValue != 0.0f;  // NaN counts as not equal
  if (IsBandTag(a_nTag)) {
    _afBandGain[BandOfTag(a_nTag)].store(a_fValue, relaxed);
    return;
  }
  switch (a_nTag) {
    case TAG_INPUT_GAIN: _fInputGain.store(a_fValue, relaxed); break;
    case TAG_SCALE: _bScale.store(bSwitch, relaxed); break;
    case TAG_LOW_CUT: _bLowCut.store(bSwitch, relaxed); break;
    case TAG_HIGH_QUALITY: _bHighQuality.store(bSwitch, relaxed); break;
    case TAG_BYPASS: _bBypass.store(bSwitch, relaxed); break;
    case TAG_OVERSAMPLING:
      _nOversampling.store(ParamModel::OversamplingIndex(a_fValue, a_bNormalised), relaxed);
      break;
    // Unknown tags are ignored. The indicator's tag ends here too, which keeps it read-only for
    // callers of Store.
    default: break;
  }
}

float CParameterStore::Load(int a_nTag, bool a_bNormalised) const {
  auto flag = [](const std::atomic<bool>& a_rb) { return a_rb.load(std::memory_order_relaxed) ? 1.0f : 0.0f; };
  if (IsBandTag(a_nTag)) return BandGain(BandOfTag(a_nTag));
  switch (a_nTag) {
    case TAG_INPUT_GAIN: return InputGain();
    case TAG_SCALE: return flag(_bScale);
    case TAG_LOW_CUT: return flag(_bLowCut);
    case TAG_HIGH_QUALITY: return flag(_bHighQuality);
    case TAG_BYPASS: return flag(_bBypass);
    case TAG_OVERSAMPLING: {
      // What comes back is the stored index, or its normalised form, not the number once passed to
      // Store.
      const float fIndex = static_cast<float>(OversamplingIndex());
      return a_bNormalised ? ParamModel::OversamplingNormalised(fIndex) : fIndex;
    }
    case TAG_INDICATOR: return _fIndicator.load(std::memory_order_relaxed);
    default: return 0.0f;
  }
}

void CParameterStore::DisplayWrite(int a_nTag, char* a_szText) const {
  if (IsBandTag(a_nTag)) {
    const double v = BandGain(BandOfTag(a_nTag));
    const float p = static_cast<float>(ParamModel::BandGainDb(v, Scale()));
    // The sign is chosen before rounding: 0.004 shows as "+0.00", exactly 0 as "0.00".
    _NumberWrite(a_szText, p > 0.0f ? "+%.2f" : "%.2f", p);
    return;
  }
  switch (a_nTag) {
    case TAG_INPUT_GAIN:
      // The display shows twice the stored factor, so 0.5 reads "1.0".
      _NumberWrite(a_szText, "%.1f", static_cast<float>(2.0 * static_cast<double>(InputGain())));
      break;
    case TAG_SCALE: _TextWrite(a_szText, Scale() ? "+/-12 dB" : "+/-6 dB"); break;
    case TAG_LOW_CUT: _TextWrite(a_szText, LowCut() ? "In" : "Out"); break;
    case TAG_HIGH_QUALITY: _TextWrite(a_szText, HighQuality() ? "On" : "Off"); break;
    case TAG_BYPASS: _TextWrite(a_szText, Bypass() ? "On" : "Off"); break;
    case TAG_OVERSAMPLING: {
      // An index that selects no factor shows an empty text.
      const int32_t nIndex = OversamplingIndex();
      // The index was loaded once into a local, so the check and the table access see the same
      // value even if another thread stores in between.
      _TextWrite(a_szText, ParamModel::IsOversamplingIndex(nIndex) ? k_aszOversampling[nIndex] : "");
      break;
    }
    // Not even a terminator is written here, so the caller's text stays as it was.
    default: break;
  }
}

}  // namespace Mavix
