// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "foundation/Str.h"

namespace Mavix {

// A text as it crosses to the view controller: unchanged when it is valid
// UTF-8, absent otherwise.
std::optional<StrA> ToStringObject(const StrA& a_rszText);

}  // namespace Mavix
