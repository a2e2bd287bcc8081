// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The magnitude response of a configured instance, measured through its real
// processing path: an impulse after the glides have settled, its output
// transformed with FFTW.

#include <cstddef>
#include <string>
#include <vector>

namespace Graviq {

class CPluginInstance;
class CSession;

struct SResponse {
  double fRate = 48000.0;
  double fBinHz = 1.0;               // spacing of the spectrum bins
  std::vector<double> vfDbLeft;      // bins 0 .. N/2
  std::vector<double> vfDbRight;
  // Interpolated between bins; a_nChannel 0 is left, 1 right.
  double DbAt(double a_fHz, int a_nChannel) const;
};

// "1000 Hz" -> 1000, "12.5 kHz" -> 12500; 0 for names that are no
// frequency. A parameter so named, in dB, is a band.
double NameFrequency(std::string const& a_rszName);

// The response of both channels to a unit impulse, a_nFrames long from the
// impulse on (the plug-in's declared latency skipped), after the glides
// have settled.
struct SImpulseResponse {
  std::vector<double> vfLeft, vfRight;
};
SImpulseResponse ImpulseResponseMeasure(CPluginInstance& a_rPlugin, double a_fRate, int a_nBlock, size_t a_nFrames);

SResponse ResponseMeasure(CPluginInstance& a_rPlugin, double a_fRate, int a_nBlock);

// Measures and draws a_rszTarget (.png or .svg) for a configured instance.
void ResponseDraw(CPluginInstance& a_rPlugin, double a_fRate, int a_nBlock, int a_nWidth, int a_nHeight,
                  std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs);

// graviq response OUT
int CommandResponse(CSession& a_rSession);

}  // namespace Graviq
