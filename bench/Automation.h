// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

#include "engine/PluginDSP.h"
#include "engine/params/ParameterModel.h"

namespace MavixBench {

// Gains that move every block: each band and the input gain get a new target.
// The targets are computed once, so that a timed loop measures the plug-in
// rather than the sines that make them.
class CAutomation {
 public:
  CAutomation() {
    for (int n = 0; n < BLOCKS; ++n) {
      for (int b = 0; b < Mavix::BAND_COUNT; ++b) _afBand[n][b] = 0.5f + 0.45f * std::sin(0.37f * float(n) + float(b));
      _afInput[n] = 0.5f + 0.1f * std::sin(0.21f * float(n));
    }
  }

  float Band(long a_nBlock, int a_nBand) const { return _afBand[a_nBlock % BLOCKS][a_nBand]; }
  float Input(long a_nBlock) const { return _afInput[a_nBlock % BLOCKS]; }

  void Step(Mavix::CPluginDSP& a_rDsp, long a_nBlock) const {
    for (int b = 0; b < Mavix::BAND_COUNT; ++b) a_rDsp.ParamStore(Mavix::TAG_BAND_FIRST + b, Band(a_nBlock, b), true);
    a_rDsp.ParamStore(Mavix::TAG_INPUT_GAIN, Input(a_nBlock), true);
  }

 private:
  static constexpr int BLOCKS = 256;
  float _afBand[BLOCKS][Mavix::BAND_COUNT];
  float _afInput[BLOCKS];
};

}  // namespace MavixBench
