// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "engine/params/ParameterTable.h"

namespace Mavix {

// Host index (the position under which the host lists a parameter) to the
// parameter tag the rest of the plug-in uses: the parameter table's order.
// High Quality (38) comes before Oversampling (37) in the host's list.
inline constexpr int HOST_PARAM_COUNT = PARAM_COUNT;
struct SHostTags {
  int32_t an[HOST_PARAM_COUNT];
  constexpr const int32_t* begin() const { return an; }
  constexpr const int32_t* end() const { return an + HOST_PARAM_COUNT; }
  constexpr int32_t operator[](int a_nIndex) const { return an[a_nIndex]; }
};
inline constexpr SHostTags TAG_TABLE = [] {
  SHostTags tags{};
  for (int i = 0; i < HOST_PARAM_COUNT; ++i) tags.an[i] = PARAM_TABLE[i].nTag;
  return tags;
}();

}  // namespace Mavix
