// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/UIOptions.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>

namespace Mavix::LV2 {

namespace {

// Finds the sample rate among the options a host passes to the UI and falls back to 44100 when
// there is no usable one. The URID map is needed both to recognise the option's key and to tell
// its value's type.
constexpr float k_fDefaultRate = 44100.0f;

// The option's value as a rate, whichever numeric atom type the host chose.
double _Number(const LV2_Options_Option& a_rOption, LV2_URID_Map* a_pMap) {
  const auto _Is = [&](const char* a_szType) { return a_rOption.type == a_pMap->map(a_pMap->handle, a_szType); };
  // Type and size must both agree before the value is read, so a mismatched option yields 0, which
  // the caller rejects.
  if (_Is(LV2_ATOM__Float) && a_rOption.size == sizeof(float)) return *static_cast<const float*>(a_rOption.value);
  if (_Is(LV2_ATOM__Double) && a_rOption.size == sizeof(double)) return *static_cast<const double*>(a_rOption.value);
  if (_Is(LV2_ATOM__Int) && a_rOption.size == sizeof(int32_t)) return *static_cast<const int32_t*>(a_rOption.value);
  if (_Is(LV2_ATOM__Long) && a_rOption.size == sizeof(int64_t))
    return static_cast<double>(*static_cast<const int64_t*>(a_rOption.value));
  return 0.0;
}

}  // namespace

float HostSampleRateOption(const LV2_Feature* const* a_ppFeatures) {
  auto* pMap = static_cast<LV2_URID_Map*>(lv2_features_data(a_ppFeatures, LV2_URID__map));
  const auto* pOptions =
      static_cast<const LV2_Options_Option*>(lv2_features_data(a_ppFeatures, LV2_OPTIONS__options));
  if (!pMap || !pOptions) return k_fDefaultRate;
  const LV2_URID nSampleRate = pMap->map(pMap->handle, LV2_PARAMETERS__sampleRate);
  // The list ends at an entry whose key is 0. An entry without a value, or with an unusable one,
  // is passed over and the search goes on.
  for (const LV2_Options_Option* p = pOptions; p->key != 0; ++p) {
    if (p->key != nSampleRate || !p->value) continue;
    const double fRate = _Number(*p, pMap);
    // Turns away zero, negative, infinite and NaN rates; an Int of 48000 comes back as 48000.0.
    if (std::isfinite(fRate) && fRate > 0.0) return static_cast<float>(fRate);
  }
  return k_fDefaultRate;
}

}  // namespace Mavix::LV2
