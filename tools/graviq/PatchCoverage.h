// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a textual patch file actually sets, read by the plug-in's own reader
// (patch/TXPReader): the plug-in applies whatever lines it finds, so a file
// cut short, or one whose line ends were lost, loads without complaint and
// leaves parameters as they were. This finds those parameters by name.

#include <string>
#include <vector>

namespace Graviq {

class CPluginInstance;

struct SPatchCoverage {
  int nParams = 0;
  std::vector<std::string> vszUnset;       // no line for them: they keep their values
  std::vector<std::string> vszUnreadable;  // a line without a number: the plug-in sets 0
};

// The plug-in's parameters are learnt from its own state text, which lists
// them in host order. Empty when the file is no textual patch or the
// plug-in's state is not one.
SPatchCoverage PatchCoverageOf(CPluginInstance& a_rPlugin, std::vector<unsigned char> const& a_rvFile);

// Warns on standard error when a textual patch file leaves parameters unset
// or unreadable; with a_bStrict that is a CToolError instead.
void PatchCoverageCheck(CPluginInstance& a_rPlugin, std::string const& a_rszPath, bool a_bStrict);

}  // namespace Graviq
