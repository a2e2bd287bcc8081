// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Graviq {

struct SCommandLine;

// graviq --version: graviq's own version, first and whether or not a plug-in
// is found, then the hosted plug-in's path, name, vendor, product, unique ID
// and version, asked through its effect record as a host asks.
int CommandVersion(SCommandLine const& a_rLine);

}  // namespace Graviq
