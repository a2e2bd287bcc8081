// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "foundation/Str.h"

namespace Mavix::Utils {

// Starts a program found on PATH with an argument vector (no shell is
// involved), waits for it and returns its exit status; -1 when it could not
// be started or did not exit by itself. Its standard output is collected into
// a_pszOutput when given.
int _RunProgram(const std::vector<StrA>& a_vszArguments, StrA* a_pszOutput);

// The full path of an executable program of that name on PATH, or empty.
StrA _FindProgram(const StrA& a_rszName);

}  // namespace Mavix::Utils
