#include "engine/ParameterStore.h"

#include <cmath>
#include <cstdio>

namespace Mavix {

namespace {

constexpr int k_nOversamplingIndexCount = 4;
const char* const k_aszOversampling[k_nOversamplingIndexCount] = {"OS x1", "OS x2", "OS x4", "OS x8"};

// Truncation toward zero that saturates instead of overflowing; NaN gives -1,
// an index that selects no factor.
int32_t _IndexFromFloat(float a_f) {
  if (std::isnan(a_f)) return -1;
  if (a_f >= 2147483648.0f) return INT32_MAX;
  if (a_f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(a_f);
}

bool _IsBand(int a_nTag) { return a_nTag >= TAG_BAND_FIRST && a_nTag <= TAG_BAND_LAST; }

void _CopyAtMost(char* a_szText, const char* a_szSource, int a_nMaxChars) {
  int i = 0;
  for (; i < a_nMaxChars && a_szSource[i] != '\0'; ++i) a_szText[i] = a_szSource[i];
  a_szText[i] = '\0';
}

// A formatted number keeps at most 7 characters.
void _NumberWrite(char* a_szText, const char* a_szFormat, float a_f) {
  char szNumber[64];
  std::snprintf(szNumber, sizeof szNumber, a_szFormat, static_cast<double>(a_f));
  _CopyAtMost(a_szText, szNumber, 7);
}

void _TextWrite(char* a_szText, const char* a_szFixed) { _CopyAtMost(a_szText, a_szFixed, 8); }

}  // namespace

CParameterStore::CParameterStore() {
  for (auto& fGain : m_afBandGain) fGain.store(0.5f, std::memory_order_relaxed);
}

void CParameterStore::Store(int a_nTag, float a_fValue, bool a_bNormalised) {
  const auto relaxed = std::memory_order_relaxed;
  const bool bSwitch = a_fValue != 0.0f;  // NaN counts as not equal
  if (_IsBand(a_nTag)) {
    m_afBandGain[a_nTag - TAG_BAND_FIRST].store(a_fValue, relaxed);
    return;
  }
  switch (a_nTag) {
    case TAG_INPUT_GAIN: m_fInputGain.store(a_fValue, relaxed); break;
    case TAG_SCALE: m_bScale.store(bSwitch, relaxed); break;
    case TAG_LOW_CUT: m_bLowCut.store(bSwitch, relaxed); break;
    case TAG_HIGH_QUALITY: m_bHighQuality.store(bSwitch, relaxed); break;
    case TAG_BYPASS: m_bBypass.store(bSwitch, relaxed); break;
    case TAG_OVERSAMPLING:
      m_nOversampling.store(_IndexFromFloat(a_bNormalised ? 3.0f * a_fValue + 0.5f : a_fValue), relaxed);
      break;
    default: break;
  }
}

float CParameterStore::Load(int a_nTag, bool a_bNormalised) const {
  auto flag = [](const std::atomic<bool>& a_rb) { return a_rb.load(std::memory_order_relaxed) ? 1.0f : 0.0f; };
  if (_IsBand(a_nTag)) return BandGain(a_nTag - TAG_BAND_FIRST);
  switch (a_nTag) {
    case TAG_INPUT_GAIN: return InputGain();
    case TAG_SCALE: return flag(m_bScale);
    case TAG_LOW_CUT: return flag(m_bLowCut);
    case TAG_HIGH_QUALITY: return flag(m_bHighQuality);
    case TAG_BYPASS: return flag(m_bBypass);
    case TAG_OVERSAMPLING: {
      const float fIndex = static_cast<float>(OversamplingIndex());
      return a_bNormalised ? fIndex / 3.0f : fIndex;
    }
    case TAG_INDICATOR: return m_fIndicator.load(std::memory_order_relaxed);
    default: return 0.0f;
  }
}

float CParameterStore::Normalised(int a_nTag, float a_fValue, bool a_bNormalised) {
  if (!a_bNormalised && a_nTag == TAG_OVERSAMPLING) return a_fValue / 3.0f;
  return a_fValue;
}

void CParameterStore::DisplayWrite(int a_nTag, char* a_szText) const {
  if (_IsBand(a_nTag)) {
    const double v = BandGain(a_nTag - TAG_BAND_FIRST);
    const float p = static_cast<float>(Scale() ? v * 24.0 - 12.0 : v * 12.0 - 6.0);
    _NumberWrite(a_szText, p > 0.0f ? "+%.2f" : "%.2f", p);
    return;
  }
  switch (a_nTag) {
    case TAG_INPUT_GAIN:
      _NumberWrite(a_szText, "%.1f", static_cast<float>(2.0 * static_cast<double>(InputGain())));
      break;
    case TAG_SCALE: _TextWrite(a_szText, Scale() ? "+/-12 dB" : "+/-6 dB"); break;
    case TAG_LOW_CUT: _TextWrite(a_szText, LowCut() ? "In" : "Out"); break;
    case TAG_HIGH_QUALITY: _TextWrite(a_szText, HighQuality() ? "On" : "Off"); break;
    case TAG_BYPASS: _TextWrite(a_szText, Bypass() ? "On" : "Off"); break;
    case TAG_OVERSAMPLING: {
      // An index that selects no factor shows an empty text.
      const int32_t nIndex = OversamplingIndex();
      _TextWrite(a_szText, nIndex >= 0 && nIndex < k_nOversamplingIndexCount ? k_aszOversampling[nIndex] : "");
      break;
    }
    default: break;
  }
}

}  // namespace Mavix
