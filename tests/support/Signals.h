// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test signals and the measurements tests make on blocks.

#include <algorithm>
#include <cmath>
#include <vector>

namespace MavixTest {

// A sine that continues from block to block.
class CSine {
 public:
  CSine(double a_fHz, double a_fRate, double a_fLevel) : _fStep(2 * M_PI * a_fHz / a_fRate), _fLevel(a_fLevel) {}
  void Fill(std::vector<float>& a_rBlock) {
    for (float& s : a_rBlock) {
      s = static_cast<float>(_fLevel * std::sin(_fPhase));
      _fPhase += _fStep;
    }
  }

 private:
  double _fStep, _fLevel, _fPhase = 0;
};

inline bool AllFinite(const std::vector<float>& a_rBlock) {
  return std::all_of(a_rBlock.begin(), a_rBlock.end(), [](float s) { return std::isfinite(s); });
}

inline double Rms(const std::vector<float>& a_rBlock) {
  double f = 0;
  for (float s : a_rBlock) f += static_cast<double>(s) * s;
  return a_rBlock.empty() ? 0.0 : std::sqrt(f / static_cast<double>(a_rBlock.size()));
}

}  // namespace MavixTest
