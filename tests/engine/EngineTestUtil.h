// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "engine/PluginDSP.h"

namespace MavixTest {

// Runs /usr/bin/python3 on reference.py (SciPy) and returns the numbers it prints,
// or an empty list when the reference cannot run.
inline std::vector<double> ScipyReference(const std::string& a_szArguments) {
  const std::string szCommand =
      "/usr/bin/python3 " MAVIX_SOURCE_DIR "/tests/engine/reference.py " + a_szArguments + " 2>/dev/null";
  std::vector<double> vfValues;
  FILE* pPipe = popen(szCommand.c_str(), "r");
  if (!pPipe) return vfValues;
  double f = 0.0;
  while (std::fscanf(pPipe, "%lf", &f) == 1) vfValues.push_back(f);
  if (pclose(pPipe) != 0) vfValues.clear();
  return vfValues;
}

// Amplitude of the tone at a_fCycles (cycles per sample) in a_vf, by a least
// squares fit of a sine and a cosine; exact for any length.
inline double ToneAmplitude(const std::vector<float>& a_vf, size_t a_nFirst, double a_fCycles,
                            double* a_pfResidualRms = nullptr) {
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  const double w = 2.0 * std::numbers::pi * a_fCycles;
  for (size_t n = a_nFirst; n < a_vf.size(); ++n) {
    const double s = std::sin(w * n), c = std::cos(w * n);
    ss += s * s, cc += c * c, sc += s * c, ys += a_vf[n] * s, yc += a_vf[n] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  if (a_pfResidualRms) {
    double e = 0;
    for (size_t n = a_nFirst; n < a_vf.size(); ++n) {
      const double r = a_vf[n] - a * std::sin(w * n) - b * std::cos(w * n);
      e += r * r;
    }
    *a_pfResidualRms = std::sqrt(e / double(a_vf.size() - a_nFirst));
  }
  return std::hypot(a, b);
}

inline double Db(double a_f) { return 20.0 * std::log10(a_f); }

// Drives both channels with the same signal in blocks; returns channel 0's output.
inline std::vector<float> RunStereo(Mavix::CPluginDSP& a_rDsp, const std::vector<float>& a_vfInput, int a_nBlock) {
  std::vector<float> left(a_vfInput), right(a_vfInput);
  for (size_t i = 0; i < left.size(); i += a_nBlock) {
    const int n = static_cast<int>(std::min<size_t>(a_nBlock, left.size() - i));
    float* apf[2] = {left.data() + i, right.data() + i};
    a_rDsp.Process(apf, 2, n);
  }
  return left;
}

inline std::vector<float> Sine(double a_fCycles, size_t a_nFrames, float a_fAmplitude = 0.5f) {
  std::vector<float> vf(a_nFrames);
  for (size_t n = 0; n < a_nFrames; ++n)
    vf[n] = a_fAmplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * a_fCycles * n));
  return vf;
}

// Processes silent blocks so that every glide reaches its target.
inline void Settle(Mavix::CPluginDSP& a_rDsp, int a_nBlocks = 80, int a_nBlock = 512) {
  RunStereo(a_rDsp, std::vector<float>(size_t(a_nBlocks) * a_nBlock, 0.0f), a_nBlock);
}

}  // namespace MavixTest
