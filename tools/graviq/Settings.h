// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Settings from the command line, the same for every command: whole states
// from patch files, and single parameters by name or index, in their own
// units or normalised.

#include <string>
#include <vector>

namespace Graviq {

class CPluginInstance;

struct SParamSetting {
  std::string szParam;  // a name as the host shows it, or an index
  std::string szValue;
  bool bNormalised = false;
};

struct SSettings {
  std::vector<std::string> vszPatchFiles;
  std::vector<SParamSetting> vParams;
};

// Splits "NAME=VALUE" at its first '='; a misuse error without one.
SParamSetting ParamSettingParse(std::string const& a_rszArgument, bool a_bNormalised);

// The host index a person means: an index, or a name compared without regard
// to case and blanks; a longer name matches one the host cut at 8 characters
// ("Input Gain" finds "Input Ga"). A misuse error names what was not found.
int ParamFind(CPluginInstance& a_rPlugin, std::string const& a_rszParam);

// Applies, in this order: the patch files; the choices and normalised values;
// the values in units, so that a band's dB is read within the Scale chosen on
// the same command line. Each group keeps its command-line order.
void SettingsApply(CPluginInstance& a_rPlugin, SSettings const& a_rSettings);

}  // namespace Graviq
