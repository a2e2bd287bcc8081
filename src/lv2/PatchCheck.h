// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "foundation/Str.h"

namespace Mavix::LV2 {

// True when a saved state is a well-formed textual patch of this plug-in: the
// format line first, our plug-in ID, and every parameter line naming a
// parameter tag and holding a finite number. The patch reader skips what it
// cannot read and applies the rest; a state must be checked before it is
// applied, so that a garbled one changes nothing.
bool PatchIsWellFormed(const StrA& a_rszText);

}  // namespace Mavix::LV2
