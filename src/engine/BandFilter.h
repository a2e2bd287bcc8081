#pragma once

#include "engine/ParameterModel.h"
#include "platform/dsp/Biquad.h"

namespace Mavix {

// One step of the gain-to-Q tables (defined with the design): the gain of the
// step and its bell width.
struct SGainStep {
  float fGainDb;
  float fQ;
};

inline constexpr int Q_ROWS = 6;
inline constexpr int WIDE_STEPS = 25;    // -12 .. +12 dB
inline constexpr int NARROW_STEPS = 13;  // -6 .. +6 dB
// Row 0 serves the bands up to this one; each band above has a row of its own.
inline constexpr int Q_SHARED_ROW_LAST_BAND = 26;

// The step tables for both ranges, six rows each.
const SGainStep& GainStep(bool a_bWideRange, int a_nRow, int a_nStep);

// One channel of one band: a peaking section whose frequency, gain and Q
// follow from its place on the third-octave grid, its normalised gain, the
// gain range and the rate at which it runs.
class CBandFilter {
 public:
  CBandFilter() = default;
  explicit CBandFilter(int a_nBand);

  void Retune(bool a_bResetState);
  // Retune without a state reset, taking the coefficients from a section
  // whose design inputs (rate, gain, position, range) are the same as ours
  // now, or designing anew when they are not.
  void RetuneLike(const CBandFilter& a_rDesigned);
  // Runs a block in place; a band that passes unchanged leaves the samples
  // and its state untouched.
  void Process(float* a_pfSamples, int a_nFrames);

  bool PassesUnchanged() const { return ParamModel::PassesUnchanged(m_gain); }
  const Dsp::Biquad& Coefficients() const { return m_coefficients; }
  const Dsp::BiquadState& State() const { return m_state; }
  // For the engine's vector path, which runs the section itself.
  Dsp::BiquadState& StateForProcessing() { return m_state; }
  // Clears a state that has become infinite or NaN.
  void NonFiniteStateClear();

  double m_rate = 44100.0;
  double m_gain = ParamModel::UNITY;
  double m_position = 0.0;
  bool m_bWideRange = false;

 private:
  // The Audio EQ Cookbook's peaking section (Q form), divided by a0.
  void _PeakingDesign(double a_f0, double a_fs, double a_q, double a_gainDb);

  Dsp::Biquad m_coefficients;
  Dsp::BiquadState m_state;
};

}  // namespace Mavix
