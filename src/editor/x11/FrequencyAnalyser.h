// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

#include "engine/stages/AnalyserTap.h"

struct fftwf_plan_s;

namespace Mavix {

// The spectra of the equaliser's input and output, from the frames the audio
// path hands out: Hann-windowed frames overlapping by seven eighths, long
// enough to part the 15 Hz and 20 Hz bands (bins under 1.5 Hz apart at any
// rate), in dB relative to a full-scale sine. Each bin falls at most at the
// fall rate, so the display reads like an analyser; a peak-hold line falls
// slower. Plans are made here, on the GUI thread only (FFTW planning is not
// thread-safe), never on the audio thread.
class CFrequencyAnalyser {
 public:
  enum eSignal { INPUT = 0, OUTPUT = 1 };
  static constexpr double FLOOR_DB = -120.0;
  // Far above anything the plot shows: a level is held below it, so that a
  // burst of huge values (frames can come from a host) falls out of sight as
  // fast as a loud signal does.
  static constexpr double CEILING_DB = 40.0;

  CFrequencyAnalyser();
  ~CFrequencyAnalyser();
  CFrequencyAnalyser(const CFrequencyAnalyser&) = delete;
  CFrequencyAnalyser& operator=(const CFrequencyAnalyser&) = delete;

  // Sizes the frame for the rate and starts afresh.
  void RateSet(double a_fRate);
  void FallRateSet(double a_fDbPerSecond) { _fFallDbPerSecond = a_fDbPerSecond; }
  // Forgets everything heard so far.
  void Clear();

  // Takes frames in; true when a new spectrum came of them.
  bool FramesTake(const SAnalyserFrame* a_pFrames, size_t a_nFrames);

  // The level (the highest bin) between two frequencies; at least one bin.
  double LevelDb(eSignal a_eSignal, double a_fFromHz, double a_fToHz) const;
  double PeakDb(eSignal a_eSignal, double a_fFromHz, double a_fToHz) const;
  size_t FrameSize() const { return _nSize; }

 private:
  void _Analyse();
  double _Highest(const std::vector<float>& a_rBins, double a_fFromHz, double a_fToHz) const;

  double _fRate = 0.0;
  double _fFallDbPerSecond = 30.0;
  size_t _nSize = 0;
  size_t _nHop = 0;
  size_t _nSinceAnalysis = 0;
  std::vector<float> _vWindow;
  std::vector<float> _avHistory[2];  // the last _nSize samples of each signal, oldest first
  std::vector<float> _vFrame;
  std::vector<float> _vSpectrum;     // interleaved complex bins
  std::vector<float> _avLevel[2];    // dB per bin, smoothed
  std::vector<float> _avPeak[2];
  fftwf_plan_s* _pPlan = nullptr;
};

}  // namespace Mavix
