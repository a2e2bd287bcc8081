// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// graviq match: the bands fitted to the difference between the long-term
// average spectra of two recordings, so that INPUT takes on the tonal
// balance of the reference REF.

#include <string>

namespace Mavix::Fit {
class CTargetCurve;
}

namespace Graviq {

class CSession;

// The long-term average spectrum of a file's mid channel (Welch: Hann
// windows of 8192 frames overlapping by half), in dB, smoothed over
// a_fOctaves. A CToolError for a file shorter than a second or silent.
Mavix::Fit::CTargetCurve AverageSpectrum(std::string const& a_rszPath, double a_fOctaves);

// graviq match REF INPUT -o SETTING
int CommandMatch(CSession& a_rSession);

}  // namespace Graviq
