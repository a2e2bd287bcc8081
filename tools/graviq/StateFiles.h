// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whole states to and from files, through the plug-in's own state chunk
// (get-chunk and set-chunk), as a workstation saves and restores them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Graviq {

class CPluginInstance;

// The largest patch file read.
constexpr size_t kPatchFileLimit = 16u << 20;

// Applies a textual patch (handed over as it is) or an FXP preset (its
// opaque chunk, or its parameter list). A file the plug-in refuses, a preset
// of another plug-in or a damaged preset is a CToolError naming the file.
void PatchFileApply(CPluginInstance& a_rPlugin, std::string const& a_rszPath);

// A VST unique ID as its four characters in quotes: 'Mg7x'.
std::string PluginIdText(uint32_t a_nId);

// Writes the plug-in's whole state (its get-chunk text) to a_rszTarget, or,
// for a target NAME.lv2, an LV2 preset bundle (LV2Preset.h).
void StateSave(CPluginInstance& a_rPlugin, std::string const& a_rszTarget,
               std::vector<std::string> const& a_rvszInputs);

}  // namespace Graviq
