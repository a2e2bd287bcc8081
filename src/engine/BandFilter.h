#pragma once

#include "engine/ParameterModel.h"

namespace Mavix {

// Audio EQ Cookbook designs that DesignBiquad knows.
enum class eBiquadType : int {
  LowPass = 0,
  HighPass = 1,
  BandPassSkirt = 2,
  BandPassPeak = 3,
  Notch = 4,
  AllPass = 5,
  LowShelf = 6,
  HighShelf = 7,
  Peaking = 8,
};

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

// Coefficients already divided by a0.
struct SBiquadCoefficients {
  double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Direct-form-II state of one channel.
struct SBiquadState {
  double s1 = 0.0, s2 = 0.0;
};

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
  void DesignBiquad(eBiquadType a_eType, bool a_bBandwidthMode, double a_f0, double a_fs, double a_q,
                    double a_gainDb);
  double Tick(double a_x) { return Tick(m_coefficients, m_state, a_x); }
  // Runs a block in place; a band that passes unchanged leaves the samples
  // and its state untouched.
  void Process(float* a_pfSamples, int a_nFrames);

  // The per-sample law on its own, so that channels can share coefficients.
  static double Tick(const SBiquadCoefficients& a_rCoefficients, SBiquadState& a_rState, double a_x);

  bool PassesUnchanged() const { return ParamModel::PassesUnchanged(m_gain); }
  const SBiquadCoefficients& Coefficients() const { return m_coefficients; }
  const SBiquadState& State() const { return m_state; }
  // For the engine's vector path, which runs the section itself.
  SBiquadState& StateForProcessing() { return m_state; }
  // Clears a state that has become infinite or NaN.
  void NonFiniteStateClear();

  double m_rate = 44100.0;
  double m_gain = ParamModel::UNITY;
  double m_position = 0.0;
  bool m_bWideRange = false;

 private:
  SBiquadCoefficients m_coefficients;
  SBiquadState m_state;
};

}  // namespace Mavix
