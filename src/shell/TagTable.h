// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace Mavix {

// Host index (the position under which the host lists a parameter) to the
// parameter tag the rest of the plug-in uses. High Quality (38) comes before
// Oversampling (37) in the host's list.
inline constexpr int HOST_PARAM_COUNT = 38;
inline constexpr int32_t TAG_TABLE[HOST_PARAM_COUNT] = {
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,     38, 37, 39};

inline bool IsHostIndex(int a_nIndex) { return a_nIndex >= 0 && a_nIndex < HOST_PARAM_COUNT; }

}  // namespace Mavix
