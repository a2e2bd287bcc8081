// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>

#include "foundation/Str.h"

// The state chunks a host keeps for us: a textual patch with one zero byte
// behind it going out; a textual patch or a binary patch record coming in.
namespace Mavix::StateChunk {

// The textual patch a chunk carries: the text up to its first zero byte when
// it begins with the format line, else the binary patch record it holds,
// converted under the product's plug-in ID and version. Nothing for a record
// without a readable name (such a record is refused); whether the text itself
// is acceptable is for the textual patch reader to say.
std::optional<StrA> TextOf(const void* a_pData, size_t a_cbSize);

}  // namespace Mavix::StateChunk
