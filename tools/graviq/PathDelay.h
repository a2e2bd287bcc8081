// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How far the processing path delays the signal beyond the latency the
// plug-in declares (oversampling filters, for one): the group delay at
// 1 kHz, the slope of the phase of the response measured through an
// instance of the plug-in with the render's settings and its bands flat.
// graviq learns it from the audio, as it learns everything else from what
// the plug-in shows a host.

#include <string>

namespace Graviq {

class CPluginInstance;

struct SPathDelay {
  bool bMeasured = false;  // false: no response at 1 kHz to measure, or a rate too low for it
  double fSamples = 0.0;   // the group delay at 1 kHz, the mean of both channels
  // The whole samples --align moves the output earlier by; none for a path
  // that leads (a negative delay) or one not measured.
  long Advance() const;
};

// Sets a_rProbe's bands (parameters named by a frequency, in dB) to 0 dB and
// runs it on an impulse at a_fRate; a_rProbe is configured as the render's
// instance and not started.
SPathDelay PathDelayMeasure(CPluginInstance& a_rProbe, double a_fRate, int a_nBlock);

// The render report's line: the delay, and whether --align compensated it.
std::string PathDelayText(SPathDelay const& a_rDelay, bool a_bAligned);

}  // namespace Graviq
