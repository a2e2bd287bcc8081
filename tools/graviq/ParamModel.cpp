// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParamModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "PluginHost.h"
#include "ToolError.h"

namespace Graviq {

namespace {

// Fine enough to see every step of a choice with up to a few dozen entries.
constexpr int kProbeSteps = 96;

// Puts the parameter back when the scope ends, also when an exception leaves it. It cannot be
// copied, as each copy would write the old value again at its own end.
class CValueKeeper {
 public:
  CValueKeeper(CPluginInstance& a_rPlugin, int a_nIndex)
      : _rPlugin(a_rPlugin), _nIndex(a_nIndex), _fValue(a_rPlugin.ParamGet(a_nIndex)) {}
  ~CValueKeeper() { _rPlugin.ParamSet(_nIndex, _fValue); }
  CValueKeeper(CValueKeeper const&) = delete;
  CValueKeeper& operator=(CValueKeeper const&) = delete;

 private:
  CPluginInstance& _rPlugin;
  int _nIndex;
  float _fValue;
};

// Leaves the parameter at the probed value; callers hold a CValueKeeper around it.
std::string _DisplayAt(CPluginInstance& a_rPlugin, int a_nIndex, float a_fValue) {
  a_rPlugin.ParamSet(a_nIndex, a_fValue);
  return a_rPlugin.ParamDisplay(a_nIndex);
}

std::string _Quoted(std::string const& a_rszText) { return "\"" + a_rszText + "\""; }

// The displayed number for a normalised value, for plug-ins whose display is
// not linear in it.
double _NumberAt(CPluginInstance& a_rPlugin, int a_nIndex, float a_fValue) {
  // A text that is no number leaves fNumber at 0.
  double fNumber = 0.0;
  NumberParse(_DisplayAt(a_rPlugin, a_nIndex, a_fValue), fNumber);
  return fNumber;
}

// Halves the range 0 to 1 around the place where the display reaches the target, which requires a
// display that only rises or only falls. If the display were 100 times the square of the value and
// the target 25, 0.5 shows 25 and becomes the upper end, then 0.25 shows 6.25 and becomes the
// lower one, closing in on 0.5. For a falling display the comparison is reversed.
float _Bisect(CPluginInstance& a_rPlugin, SParamModel const& a_rModel, double a_fTarget) {
  const bool bRising = a_rModel.fAt1 > a_rModel.fAt0;
  float fLow = 0.0f, fHigh = 1.0f;
  for (int i = 0; i < 32; ++i) {
    const float fMid = 0.5f * (fLow + fHigh);
    const double fShown = _NumberAt(a_rPlugin, a_rModel.nIndex, fMid);
    if ((fShown < a_fTarget) == bRising)
      fLow = fMid;
    else
      fHigh = fMid;
  }
  return 0.5f * (fLow + fHigh);
}

}  // namespace

std::string TextTrimmed(std::string const& a_rszText) {
  const size_t nFirst = a_rszText.find_first_not_of(" \t");
  if (nFirst == std::string::npos) return {};
  const size_t nLast = a_rszText.find_last_not_of(" \t");
  return a_rszText.substr(nFirst, nLast - nFirst + 1);
}

std::string TextJoined(std::vector<std::string> const& a_rvszItems) {
  std::string szText;
  // The comma depends on the text so far, so empty items at the front add none.
  for (std::string const& rszItem : a_rvszItems) szText += (szText.empty() ? "" : ", ") + rszItem;
  return szText;
}

std::string TextCanonical(std::string const& a_rszText) {
  std::string szResult;
  // tolower is undefined for negative values, hence the cast for bytes above 127.
  for (char c : a_rszText)
    if (c != ' ' && c != '\t') szResult += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return szResult;
}

// On failure both outputs keep what they held, which _NumberAt relies on.
bool NumberParse(std::string const& a_rszText, double& a_rfValue, int* a_pnDecimals) {
  const std::string szText = TextTrimmed(a_rszText);
  if (szText.empty()) return false;
  char* pEnd = nullptr;
  const double fValue = std::strtod(szText.c_str(), &pEnd);
  // The whole text has to be used up, so "6 dB" is no number; "inf" and "nan" parse but are
  // refused as not finite.
  if (pEnd != szText.c_str() + szText.size() || !std::isfinite(fValue)) return false;
  // Hexadecimal and exponent forms are numbers too, but not ones a display shows.
  if (szText.find_first_of("xXpP") != std::string::npos) return false;
  a_rfValue = fValue;
  // "-6.00" has five characters with the point at position 2, which gives 5 - 2 - 1 = 2 decimals.
  if (a_pnDecimals) {
    const size_t nPoint = szText.find('.');
    *a_pnDecimals = nPoint == std::string::npos ? 0 : static_cast<int>(szText.size() - nPoint - 1);
  }
  return true;
}

SParamModel ParamModelProbe(CPluginInstance& a_rPlugin, int a_nIndex) {
  SParamModel model;
  model.nIndex = a_nIndex;
  model.szName = TextTrimmed(a_rPlugin.ParamName(a_nIndex));
  model.szUnit = TextTrimmed(a_rPlugin.ParamUnit(a_nIndex));
  // Must come before the first probe, as it remembers the value to restore on either return.
  CValueKeeper keeper(a_rPlugin, a_nIndex);

  std::vector<std::string> vszTexts;
  bool bAllNumbers = true;
  // Both ends are included, making 97 probes; the first and last texts become the range of a
  // numeric parameter.
  for (int k = 0; k <= kProbeSteps; ++k) {
    vszTexts.push_back(_DisplayAt(a_rPlugin, a_nIndex, static_cast<float>(k) / kProbeSteps));
    double fIgnored = 0.0;
    int nDecimals = 0;
    if (!NumberParse(vszTexts.back(), fIgnored, &nDecimals))
      bAllNumbers = false;
    else
      model.nDecimals = std::max(model.nDecimals, nDecimals);
  }

  if (bAllNumbers) {
    model.bNumeric = true;
    model.szAt0 = TextTrimmed(vszTexts.front());
    model.szAt1 = TextTrimmed(vszTexts.back());
    NumberParse(model.szAt0, model.fAt0);
    NumberParse(model.szAt1, model.fAt1);
    // Linear when every probe lies on the line through the ends, to the display's resolution.
    const double fStep = std::pow(10.0, -model.nDecimals);
    for (int k = 0; k <= kProbeSteps; ++k) {
      double fShown = 0.0;
      NumberParse(vszTexts[k], fShown);
      const double fLine = model.fAt0 + (model.fAt1 - model.fAt0) * k / kProbeSteps;
      // The tolerance allows for rounding in the probe and in the two ends: with two decimals a
      // probe may lie 0.015 off the line.
      if (std::fabs(fShown - fLine) > 1.5 * fStep) model.bLinear = false;
    }
    return model;
  }

  // A choice: each run of equal texts is one entry; its value is what the
  // plug-in makes of the run's middle (a switch reads back 1.0, an index its step).
  int nRunStart = 0;
  // Runs one step past the last probe so that the last run is closed as well; the bounds test
  // comes first to keep that step from reading beyond the texts.
  for (int k = 1; k <= kProbeSteps + 1; ++k) {
    if (k <= kProbeSteps && vszTexts[k] == vszTexts[nRunStart]) continue;
    const std::string szText = TextTrimmed(vszTexts[nRunStart]);
    bool bKnown = false;
    for (SChoice const& rChoice : model.vChoices) bKnown = bKnown || rChoice.szText == szText;
    // A text that returns in a later run keeps the entry of its first run.
    if (!bKnown) {
      // If "On" fills probes 48 to 96, k is 97 here and the middle is 0.5 * 144 / 96 = 0.75.
      const float fMiddle = 0.5f * static_cast<float>(nRunStart + k - 1) / kProbeSteps;
      a_rPlugin.ParamSet(a_nIndex, fMiddle);
      const float fReadBack = a_rPlugin.ParamGet(a_nIndex);
      // The value read back is used only if it still shows the same text; otherwise the middle,
      // which was probed inside the run, is kept.
      const bool bReadBackHolds = _DisplayAt(a_rPlugin, a_nIndex, fReadBack) == vszTexts[nRunStart];
      model.vChoices.push_back({szText, bReadBackHolds ? fReadBack : fMiddle});
    }
    nRunStart = k;
  }
  return model;
}

std::string ParamAcceptedText(SParamModel const& a_rModel) {
  if (a_rModel.bNumeric) {
    // A falling parameter has its larger number at 0, so the ends are swapped to print the lower
    // one first.
    const bool bRising = a_rModel.fAt1 >= a_rModel.fAt0;
    std::string szRange = (bRising ? a_rModel.szAt0 : a_rModel.szAt1) + " .. " + (bRising ? a_rModel.szAt1 : a_rModel.szAt0);
    return a_rModel.szUnit.empty() ? szRange : szRange + " " + a_rModel.szUnit;
  }
  std::string szList;
  for (SChoice const& rChoice : a_rModel.vChoices) szList += (szList.empty() ? "" : ", ") + _Quoted(rChoice.szText);
  return szList;
}

float ParamValueFromText(CPluginInstance& a_rPlugin, SParamModel const& a_rModel, std::string const& a_rszText) {
  const std::string szText = TextTrimmed(a_rszText);
  if (!a_rModel.bNumeric) {
    const std::string szWanted = TextCanonical(szText);
    for (SChoice const& rChoice : a_rModel.vChoices)
      if (TextCanonical(rChoice.szText) == szWanted) return rChoice.fValue;
    throw MisuseError(a_rModel.szName + ": " + _Quoted(szText) + " is not one of " + ParamAcceptedText(a_rModel));
  }

  std::string szNumber = szText;
  const std::string szUnit = TextCanonical(a_rModel.szUnit);
  const std::string szCanonical = TextCanonical(szText);
  // The text must be longer than the unit: "dB" alone keeps its letters and fails as a number
  // below.
  if (!szUnit.empty() && szCanonical.size() > szUnit.size() &&
      szCanonical.compare(szCanonical.size() - szUnit.size(), szUnit.size(), szUnit) == 0) {
    // Drop the unit from the original text, whatever its case and spacing.
    size_t nKeep = szText.size();
    // Steps back over as many non-blank characters as the unit has, so "-6 dB" is cut to "-6 ".
    // The length test above ensures that it stops before the start of the text.
    for (size_t nSeen = 0; nSeen < szUnit.size();) {
      --nKeep;
      if (szText[nKeep] != ' ' && szText[nKeep] != '\t') ++nSeen;
    }
    szNumber = szText.substr(0, nKeep);
  }
  double fValue = 0.0;
  if (!NumberParse(szNumber, fValue))
    throw MisuseError(a_rModel.szName + ": " + _Quoted(szText) + " is not a number; it accepts " +
                      ParamAcceptedText(a_rModel));
  const double fLow = std::min(a_rModel.fAt0, a_rModel.fAt1);
  const double fHigh = std::max(a_rModel.fAt0, a_rModel.fAt1);
  // The ends are known only as displayed, so half a display step beyond them is accepted: up to
  // 6.005 for an end shown as 6.00.
  const double fSlack = 0.5 * std::pow(10.0, -a_rModel.nDecimals);
  if (fValue < fLow - fSlack || fValue > fHigh + fSlack)
    throw MisuseError(a_rModel.szName + ": " + szText + " is out of range; it accepts " + ParamAcceptedText(a_rModel));
  // Equal ends would make the division below one by zero.
  if (a_rModel.fAt1 == a_rModel.fAt0) return 0.0f;

  if (!a_rModel.bLinear) {
    // The search moves the parameter; the keeper restores it, so the caller still has to set the
    // returned value.
    CValueKeeper keeper(a_rPlugin, a_rModel.nIndex);
    return _Bisect(a_rPlugin, a_rModel, fValue);
  }
  const double fNormalised = (fValue - a_rModel.fAt0) / (a_rModel.fAt1 - a_rModel.fAt0);
  // Pulls a number accepted through the slack back into range: for -6.00 to 6.00, 3 gives 9 / 12 =
  // 0.75, while 6.004 gives slightly over 1 and becomes 1.
  return static_cast<float>(std::clamp(fNormalised, 0.0, 1.0));
}

}  // namespace Graviq
