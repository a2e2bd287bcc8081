// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/x11/FrequencyAnalyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Mavix {

namespace {

constexpr double k_fFinestBinHz = 1.5;
// Reached at 192 kHz (192000 / 131072 = 1.46 Hz); above 196608 Hz this cap wins and the bins grow
// wider.
constexpr size_t k_nLargestFrame = size_t{1} << 17;
constexpr size_t k_nOverlap = 8;
// At the default 30 dB per second the peak line falls 3.75 dB per second.
constexpr double k_fPeakFallFactor = 0.125;

}  // namespace

CFrequencyAnalyser::CFrequencyAnalyser() = default;

CFrequencyAnalyser::~CFrequencyAnalyser() {
  if (_pPlan) fftwf_destroy_plan(_pPlan);
}

void CFrequencyAnalyser::RateSet(double a_fRate) {
  // Written as a negation so that NaN is turned away too. An unchanged rate returns before Clear
  // and keeps the spectra.
  if (!(a_fRate > 0.0) || a_fRate == _fRate) return;
  _fRate = a_fRate;
  size_t nSize = 1024;
  while (a_fRate / static_cast<double>(nSize) > k_fFinestBinHz && nSize < k_nLargestFrame) nSize *= 2;
  // Window and plan depend on the size alone, so rates that share one keep them: 44100 and 48000
  // Hz both come to 32768.
  if (nSize != _nSize) {
    // The plan points into _vFrame and _vSpectrum, so it goes before they are resized and is made
    // again afterwards.
    if (_pPlan) fftwf_destroy_plan(_pPlan);
    _pPlan = nullptr;
    _nSize = nSize;
    _nHop = nSize / k_nOverlap;
    _vWindow.resize(nSize);
    for (size_t i = 0; i < nSize; ++i)
      _vWindow[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                            static_cast<double>(nSize)));
    _vFrame.assign(nSize, 0.0f);
    _vSpectrum.assign(2 * (nSize / 2 + 1), 0.0f);
    _pPlan = fftwf_plan_dft_r2c_1d(static_cast<int>(nSize), _vFrame.data(),
                                   reinterpret_cast<fftwf_complex*>(_vSpectrum.data()), FFTW_ESTIMATE);
  }
  Clear();
}

void CFrequencyAnalyser::Clear() {
  for (int s = 0; s < 2; ++s) {
    _avHistory[s].assign(_nSize, 0.0f);
    _avLevel[s].assign(_nSize / 2 + 1, static_cast<float>(FLOOR_DB));
    _avPeak[s].assign(_nSize / 2 + 1, static_cast<float>(FLOOR_DB));
  }
  _nSinceAnalysis = 0;
}

bool CFrequencyAnalyser::FramesTake(const SAnalyserFrame* a_pFrames, size_t a_nFrames) {
  if (!_pPlan) return false;
  bool bNew = false;
  while (a_nFrames > 0) {
    // Stops at the next hop boundary, so the spectra do not depend on how the frames are cut up.
    // With a hop of 4096 and 4000 already counted, 8192 frames go in as 96, 4096 and 4000, with
    // two analyses.
    const size_t n = std::min(a_nFrames, _nHop - _nSinceAnalysis);
    for (int s = 0; s < 2; ++s) {
      std::vector<float>& v = _avHistory[s];
      // n is at most a hop, an eighth of the history, so the shift stays in range; the newest n
      // samples then fill the end.
      std::move(v.begin() + static_cast<std::ptrdiff_t>(n), v.end(), v.begin());
      for (size_t i = 0; i < n; ++i) {
        // A NaN or infinity would turn every bin of the frames it is in into
        // one; it counts as silence instead.
        const float fSample = s == INPUT ? a_pFrames[i].fIn : a_pFrames[i].fOut;
        v[_nSize - n + i] = std::isfinite(fSample) ? fSample : 0.0f;
      }
    }
    a_pFrames += n;
    a_nFrames -= n;
    _nSinceAnalysis += n;
    if (_nSinceAnalysis == _nHop) {
      _nSinceAnalysis = 0;
      _Analyse();
      bNew = true;
    }
  }
  return bNew;
}

void CFrequencyAnalyser::_Analyse() {
  const double fSeconds = static_cast<double>(_nHop) / _fRate;
  // Per analysis, not per second: 4096 samples at 44100 Hz are 0.093 s, a fall of about 2.8 dB.
  const float fFall = static_cast<float>(_fFallDbPerSecond * fSeconds);
  const float fPeakFall = static_cast<float>(_fFallDbPerSecond * k_fPeakFallFactor * fSeconds);
  // A full-scale sine gives N/4 in its bin through the Hann window.
  const double fScale = 4.0 / static_cast<double>(_nSize);
  for (int s = 0; s < 2; ++s) {
    for (size_t i = 0; i < _nSize; ++i) _vFrame[i] = _avHistory[s][i] * _vWindow[i];
    // Both signals share one frame and one spectrum buffer, so this signal's bins must be read
    // before the next pass.
    fftwf_execute(_pPlan);
    for (size_t k = 0; k < _nSize / 2 + 1; ++k) {
      const double re = _vSpectrum[2 * k], im = _vSpectrum[2 * k + 1];
      const double fPower = (re * re + im * im) * fScale * fScale;
      // The tiny addend keeps the logarithm finite for silence: -300 dB, which is then clamped to
      // the floor.
      const float fDb = static_cast<float>(std::clamp(10.0 * std::log10(fPower + 1e-30), FLOOR_DB, CEILING_DB));
      float& rLevel = _avLevel[s][k];
      rLevel = std::max(fDb, rLevel - fFall);
      float& rPeak = _avPeak[s][k];
      // Taken from the level just updated, so the peak is never below it.
      rPeak = std::max(rLevel, rPeak - fPeakFall);
    }
  }
}

double CFrequencyAnalyser::_Highest(const std::vector<float>& a_rBins, double a_fFromHz, double a_fToHz) const {
  if (a_rBins.empty()) return FLOOR_DB;
  const double fBinHz = _fRate / static_cast<double>(_nSize);
  const auto _Bin = [&](double a_fHz) {
    return std::clamp<size_t>(static_cast<size_t>(std::max(0.0, std::round(a_fHz / fBinHz))), 0, a_rBins.size() - 1);
  };
  // A range narrower than a bin, or one given backwards, still covers the bin at its start.
  const size_t nFrom = _Bin(a_fFromHz), nTo = std::max(nFrom, _Bin(a_fToHz));
  return *std::max_element(a_rBins.begin() + static_cast<std::ptrdiff_t>(nFrom),
                           a_rBins.begin() + static_cast<std::ptrdiff_t>(nTo) + 1);
}

double CFrequencyAnalyser::LevelDb(eSignal a_eSignal, double a_fFromHz, double a_fToHz) const {
  return _Highest(_avLevel[a_eSignal], a_fFromHz, a_fToHz);
}

double CFrequencyAnalyser::PeakDb(eSignal a_eSignal, double a_fFromHz, double a_fToHz) const {
  return _Highest(_avPeak[a_eSignal], a_fFromHz, a_fToHz);
}

}  // namespace Mavix
