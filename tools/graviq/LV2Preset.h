// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A setting as an LV2 preset bundle for the plug-in's LV2 edition: the value
// of every control input port and the textual patch as the plug-in's state,
// which LV2 hosts list and apply. Only for a plug-in whose LV2 edition graviq
// knows: the Mavix Graviq equaliser, whose port mapping is the edition's own.

#include <string>
#include <vector>

namespace Graviq {

class CPluginInstance;

// True for an output that names an LV2 bundle (NAME.lv2).
bool IsLV2Bundle(std::string const& a_rszTarget);

// A CToolError unless graviq knows the plug-in's LV2 edition.
void LV2EditionCheck(CPluginInstance& a_rPlugin, std::string const& a_rszBundle);

// Writes NAME.lv2/manifest.ttl and the preset NAME.ttl labelled NAME, from the
// plug-in's current parameters and its patch text a_rszPatch. The folder is
// made if missing; an existing folder must be empty or an earlier preset
// bundle.
void LV2PresetSave(CPluginInstance& a_rPlugin, std::string const& a_rszBundle, std::string const& a_rszPatch,
                   std::vector<std::string> const& a_rvszInputs);

}  // namespace Graviq
