// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// graviq fit and graviq match: the 32 bands fitted to a target curve (read
// from a file, or the correction between two spectra), written as a
// textual patch, an FXP preset or an LV2 preset bundle. The bands are this
// plug-in's, so like the LV2 presets these commands serve Mavix Graviq alone:
// the fit runs on the engine's response of the path (engine/fit), the
// setting goes through the loaded module's own parameters and state.

#include <string>

namespace Mavix::Fit {
class CTargetCurve;
}

namespace Graviq {

class CSession;

// Fits the bands to a_rTarget with the command line's settings and fit
// options, writes the setting and prints the report; a_rszWhat names the
// target in it.
int FitAndWrite(CSession& a_rSession, Mavix::Fit::CTargetCurve const& a_rTarget, std::string const& a_rszWhat);

// graviq fit TARGET -o SETTING, graviq fit --measured M --target T -o SETTING
int CommandFit(CSession& a_rSession);

}  // namespace Graviq
