// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The product's name, vendor, version and VST identity. Header-only and
// depending on nothing, so that every layer, the foundation included, may
// take them from here.

#include <cstdint>

#include "product/ProjectVersion.h"

namespace Mavix::APP {

inline constexpr const char* VENDOR = "Orvane";
inline constexpr const char* TITLE = "Mavix Graviq";
// The release, as packages and graviq --version show it: "1.0.0".
inline constexpr const char* RELEASE = MAVIX_VERSION_TEXT;
inline constexpr int VERSION_MAJOR = MAVIX_VERSION_MAJOR;
inline constexpr int VERSION_MINOR = MAVIX_VERSION_MINOR;
inline constexpr int VERSION_PATCH = MAVIX_VERSION_PATCH;
// The application version of textual patches and FXP conversion, four parts.
inline constexpr const char* VERSION = MAVIX_VERSION_TEXT ".0";
// VST's decimal convention: 1.2.3 is 1230.
inline constexpr int32_t VERSION_VST24 = VERSION_MAJOR * 1000 + VERSION_MINOR * 100 + VERSION_PATCH * 10;
static_assert(VERSION_MINOR < 10 && VERSION_PATCH < 10, "the VST version has one digit for each");
// The four characters "Mg7x" read as a big-endian integer.
inline constexpr int32_t ID_VST24 = ('M' << 24) | ('g' << 16) | ('7' << 8) | 'x';
static_assert(ID_VST24 == 1298610040);

}  // namespace Mavix::APP
