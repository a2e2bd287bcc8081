// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The product's name, vendor, version and VST identity. Header-only and
// depending on nothing, so that every layer, the foundation included, may
// take them from here.

#include <cstdint>

namespace Mavix::APP {

inline constexpr const char* VENDOR = "Orvane";
inline constexpr const char* TITLE = "Mavix Graviq";
inline constexpr const char* VERSION = "1.0.0.0";
inline constexpr int32_t VERSION_VST24 = 1000;
// The four characters "Mg7x" read as a big-endian integer.
inline constexpr int32_t ID_VST24 = ('M' << 24) | ('g' << 16) | ('7' << 8) | 'x';
static_assert(ID_VST24 == 1298610040);

}  // namespace Mavix::APP
