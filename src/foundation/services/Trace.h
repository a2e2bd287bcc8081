// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "foundation/Str.h"

namespace Mavix::Debug {

// Appends a line to "<Music>/Orvane/Mavix Graviq/Mavix Graviq trace.txt",
// indented with one "|" per nesting level. A text beginning with "-" opens a
// level, one beginning with "+" closes it; both stand at the depth of the
// lines between them. a_bNewFile starts the file afresh. The folders are not
// created; a line that cannot be stored is lost. Calls must not overlap.
void Trace(const StrA& a_rszText, bool a_bNewFile);

}  // namespace Mavix::Debug
