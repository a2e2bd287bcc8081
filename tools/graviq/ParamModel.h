// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a parameter's values mean in a person's units, learnt the way a host
// can: by setting candidate normalised values and reading the display texts
// back. A parameter whose texts are all numbers is numeric (a band in dB, a
// gain factor); any other is a choice among its distinct texts.

#include <string>
#include <vector>

namespace Graviq {

class CPluginInstance;

struct SChoice {
  std::string szText;
  float fValue;  // the normalised value that selects it, as the plug-in reads it back
};

struct SParamModel {
  int nIndex = 0;
  std::string szName;  // without trailing blanks
  std::string szUnit;
  bool bNumeric = false;
  // Numeric: the displayed values at 0 and 1, their texts, decimals shown.
  double fAt0 = 0.0, fAt1 = 1.0;
  std::string szAt0, szAt1;
  int nDecimals = 0;
  bool bLinear = true;
  std::vector<SChoice> vChoices;
};

// Probes parameter a_nIndex under the plug-in's current settings (a band's dB
// range follows Scale) and leaves its value as it was.
SParamModel ParamModelProbe(CPluginInstance& a_rPlugin, int a_nIndex);

// The normalised value for a person's value text: a number in the parameter's
// unit (the unit may follow it) within the displayed range, or one of the
// choice texts (case and blanks do not matter). Anything else is a misuse
// error naming the parameter and what it accepts.
float ParamValueFromText(CPluginInstance& a_rPlugin, SParamModel const& a_rModel, std::string const& a_rszText);

// What the parameter accepts, for messages: "-6.00 .. +6.00 dB" or
// "\"OS x1\", \"OS x2\", ...".
std::string ParamAcceptedText(SParamModel const& a_rModel);

// Reads a whole text as one number (blanks around allowed); counts the decimals shown.
bool NumberParse(std::string const& a_rszText, double& a_rfValue, int* a_pnDecimals = nullptr);

// Lower case, without blanks: how names and choice texts are compared.
std::string TextCanonical(std::string const& a_rszText);
std::string TextTrimmed(std::string const& a_rszText);
// "a, b, c"
std::string TextJoined(std::vector<std::string> const& a_rvszItems);

}  // namespace Graviq
