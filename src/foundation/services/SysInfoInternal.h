// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pieces of the system queries that the tests reach directly.

#include "foundation/Str.h"

namespace Mavix::Utils::SysInfo {

// a_rszFormat applied to an instant given in milliseconds since 1970-01-01 UTC.
StrA _FormatDateTime(const StrA& a_rszFormat, double a_dInstant_ms);

// The PRETTY_NAME value of an os-release text, unquoted; empty when absent.
StrA _OsReleasePrettyName(const StrA& a_rszOsRelease);

}  // namespace Mavix::Utils::SysInfo
