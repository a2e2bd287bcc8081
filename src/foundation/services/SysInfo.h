// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "foundation/Str.h"

// Questions about the machine and the moment.
namespace Mavix::Utils::SysInfo {

// Whole milliseconds of a monotonic clock with an arbitrary starting point.
uint64_t GetTickCount_ms();
// Kernel and distribution, for example "Debian GNU/Linux 12 (bookworm); Linux 6.1.0".
StrA GetOS();
// The machine's host name.
StrA GetNetBiosName();

// The current local date and time formatted with a Unicode date pattern
// ("yyyy" calendar year, "YYYY" week-based year, "MM", "dd", "HH", "mm", "ss";
// quoted text is copied), in the user's locale and time zone.
StrA GetDateTime(const StrA& a_rszFormat);

// Nothing to report on this platform: empty texts, 0 and "Undef".
StrA GetComputer();
StrA GetUserName();
StrA GetSID();
StrA GetHosts();
uint64_t GetRamTotal();
uint64_t GetRamAvail();
uint32_t GetSIMD();
StrA GetSIMDString();

}  // namespace Mavix::Utils::SysInfo
