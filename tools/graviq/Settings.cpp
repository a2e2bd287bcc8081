// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include <cmath>
#include <cstdlib>

#include "ParamModel.h"
#include "PluginHost.h"
#include "StateFiles.h"
#include "ToolError.h"

namespace Graviq {

namespace {

// Turns NAME=VALUE arguments into parameter changes on a plug-in instance. ParamSettingParse only
// splits the text; SettingsApply later resolves each name through ParamFind and lets _ApplyOne
// convert and set the value. Settings take effect one by one, so an error midway leaves the
// earlier ones applied.
constexpr int kHostNameWidth = 8;  // VST 2.4 parameter names are cut here

// Signs and the empty text do not count as digits, so "+3" is looked up as a name.
bool _AllDigits(std::string const& a_rszText) {
  if (a_rszText.empty()) return false;
  for (char c : a_rszText)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string _IndexRange(CPluginInstance const& a_rPlugin) {
  return "0 .. " + std::to_string(a_rPlugin.ParamCount() - 1);
}

void _ApplyOne(CPluginInstance& a_rPlugin, SParamSetting const& a_rSetting) {
  const int nIndex = ParamFind(a_rPlugin, a_rSetting.szParam);
  if (a_rSetting.bNormalised) {
    double fValue = 0.0;
    const std::string szName = TextTrimmed(a_rPlugin.ParamName(nIndex));
    if (!NumberParse(a_rSetting.szValue, fValue))
      throw MisuseError(szName + ": \"" + TextTrimmed(a_rSetting.szValue) + "\" is not a normalised value 0 .. 1");
    if (fValue < 0.0 || fValue > 1.0)
      throw MisuseError(szName + ": normalised value " + TextTrimmed(a_rSetting.szValue) + " is outside 0 .. 1");
    a_rPlugin.ParamSet(nIndex, static_cast<float>(fValue));
    return;
  }
  // Probed again right before use, because a choice applied earlier may have changed the range and
  // texts that the value is read against.
  const SParamModel model = ParamModelProbe(a_rPlugin, nIndex);
  a_rPlugin.ParamSet(nIndex, ParamValueFromText(a_rPlugin, model, a_rSetting.szValue));
}

}  // namespace

SParamSetting ParamSettingParse(std::string const& a_rszArgument, bool a_bNormalised) {
  const size_t nEquals = a_rszArgument.find('=');
  if (nEquals == std::string::npos || nEquals == 0 || TextTrimmed(a_rszArgument.substr(0, nEquals)).empty())
    throw MisuseError("\"" + a_rszArgument + "\" is not a setting NAME=VALUE (for example \"1000 Hz=+3\")");
  // "A=B=C" gives the name "A" and the value "B=C". The value stays untrimmed and may be empty;
  // judging it is left to _ApplyOne.
  return {TextTrimmed(a_rszArgument.substr(0, nEquals)), a_rszArgument.substr(nEquals + 1), a_bNormalised};
}

int ParamFind(CPluginInstance& a_rPlugin, std::string const& a_rszParam) {
  const std::string szParam = TextTrimmed(a_rszParam);
  if (_AllDigits(szParam)) {
    // Digits always mean an index, never a name. More than six of them are rejected before strtol
    // can overflow, leading zeros included: "0000001" is refused.
    const long nIndex = szParam.size() > 6 ? -1 : std::strtol(szParam.c_str(), nullptr, 10);
    if (nIndex < 0 || nIndex >= a_rPlugin.ParamCount())
      throw MisuseError("no parameter with index " + szParam + " (the indices are " + _IndexRange(a_rPlugin) + ")");
    return static_cast<int>(nIndex);
  }
  const std::string szWanted = TextCanonical(szParam);
  std::vector<int> vnExact, vnCut;
  for (int i = 0; i < a_rPlugin.ParamCount(); ++i) {
    const std::string szHostName = a_rPlugin.ParamName(i);
    const std::string szCanonical = TextCanonical(szHostName);
    // An empty name would count as a prefix of whatever is wanted.
    if (szCanonical.empty()) continue;
    // Only a host name of at least 8 characters can have been cut, so only such a name may match
    // as a prefix: "Gain L" does not find a parameter called "Gain".
    if (szCanonical == szWanted)
      vnExact.push_back(i);
    else if (static_cast<int>(szHostName.size()) >= kHostNameWidth && szWanted.rfind(szCanonical, 0) == 0)
      vnCut.push_back(i);
  }
  // Cut names count only when no name matches exactly; several hits within the chosen group are an
  // error rather than a guess.
  std::vector<int> const& rvnFound = vnExact.empty() ? vnCut : vnExact;
  if (rvnFound.size() == 1) return rvnFound.front();
  if (rvnFound.empty())
    throw MisuseError("no parameter named \"" + szParam + "\" (use a name that \"graviq params\" lists, or an index " +
                      _IndexRange(a_rPlugin) + ")");
  std::string szIndices;
  for (int nIndex : rvnFound) szIndices += (szIndices.empty() ? "" : ", ") + std::to_string(nIndex);
  throw MisuseError("the name \"" + szParam + "\" fits several parameters (indices " + szIndices +
                    "); use the index");
}

void SettingsApply(CPluginInstance& a_rPlugin, SSettings const& a_rSettings) {
  for (std::string const& rszFile : a_rSettings.vszPatchFiles) PatchFileApply(a_rPlugin, rszFile);

  // Sort the single settings: those that do not depend on other parameters
  // first. Choices are recognised by their parameter's display texts.
  std::vector<SParamSetting const*> vpLater;
  for (SParamSetting const& rSetting : a_rSettings.vParams) {
    const int nIndex = ParamFind(a_rPlugin, rSetting.szParam);
    // The patch files are already loaded here, so the probe sees their state. Normalised settings
    // skip it, since their value needs no display text.
    if (rSetting.bNormalised || !ParamModelProbe(a_rPlugin, nIndex).bNumeric)
      _ApplyOne(a_rPlugin, rSetting);
    else
      vpLater.push_back(&rSetting);
  }
  for (SParamSetting const* pSetting : vpLater) _ApplyOne(a_rPlugin, *pSetting);
}

}  // namespace Graviq
