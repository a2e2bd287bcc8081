// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Str.h"

// The binary patch record: the state in binary form, read but never written.
// Little-endian throughout: the format version, a name of 32 UTF-32 code
// units, a marker entry (-1, 0.0), then one (tag, value) entry of 8 bytes per
// parameter, values in their plain form.
namespace Mavix::PatchRecord {

inline constexpr int32_t FORMAT_VERSION = 1;
inline constexpr size_t OFFSET_NAME = 4;
inline constexpr size_t NAME_UNITS = 32;
inline constexpr size_t OFFSET_MARKER = OFFSET_NAME + 4 * NAME_UNITS;  // 132
inline constexpr size_t ENTRY_SIZE = 8;
inline constexpr size_t OFFSET_FIRST_PARAM = OFFSET_MARKER + ENTRY_SIZE;  // 140
inline constexpr int32_t MARKER_TAG = -1;

// The name field's code units up to the first zero unit, as they stand
// (nothing is validated here). Only units that lie inside the a_cbRecord bytes
// are read.
StrW NameRead(const void* a_pRecord, size_t a_cbRecord);

}  // namespace Mavix::PatchRecord
