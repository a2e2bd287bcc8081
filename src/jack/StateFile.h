// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace Mavix {
class CPluginDSP;
}

// The program's setting on disk: textual patches (and FXP presets to start
// from), read into the core's store and written from it.
namespace Mavix::Jack {

// $XDG_CONFIG_HOME/mavix-graviq/last.txp, with ~/.config when that is unset.
std::string StatePathDefault();

// Applies a textual patch or FXP preset the user names; an error text when
// the file cannot be read or is no patch of ours (nothing is applied then).
std::string PatchFileLoad(CPluginDSP& a_rDSP, const std::string& a_rszPath);

// Restores the state a previous run saved. A missing file is no error (the
// defaults stay). One that cannot be read or is garbled changes nothing and
// is renamed with a ".bad" suffix; the text says so.
std::string StateFileRestore(CPluginDSP& a_rDSP, const std::string& a_rszPath);

// The state as a textual patch.
std::string StateText(const CPluginDSP& a_rDSP);
// Writes it atomically, creating the folder; an error text when that fails.
std::string StateFileSave(const CPluginDSP& a_rDSP, const std::string& a_rszPath);

}  // namespace Mavix::Jack
