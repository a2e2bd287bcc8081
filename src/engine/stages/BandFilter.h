// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chain/ChainSections.h"
#include "engine/params/ParameterModel.h"
#include "engine/stages/BandDesignsKernel.h"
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
  // What the coefficients follow from, besides the band's place.
  struct SDesign {
    double fRate = 44100.0;
    double fGain = ParamModel::UNITY;  // effective gain, 0..1
    bool bWideRange = false;

    bool operator==(const SDesign&) const = default;
  };

  // What the peaking arithmetic takes: the two steps of each of the two table
  // rows the gain lies between and where it lies (fU), where the band lies
  // between the rows (fT), and the sine and cosine of the centre.
  struct SPeakingInputs {
    double fU, fT;
    double fGainC0, fGainC1, fGainD0, fGainD1;
    double fQC0, fQC1, fQD0, fQD1;
    double fSinW, fCosW;
  };
  enum class eDesignStart { Unchanged, Designed, Inputs };

  CBandFilter() = default;
  // Designed at the default inputs.
  explicit CBandFilter(int a_nBand);

  // Takes new design inputs and designs the section when they differ from the
  // present ones; true then. The state is kept unless a_bResetState.
  bool DesignSet(const SDesign& a_rDesign, bool a_bResetState);
  // Takes the inputs and the coefficients of the same band's section of
  // another channel, which are what designing here would give.
  void DesignLike(const CBandFilter& a_rDesigned, bool a_bResetState);
  const SDesign& Design() const { return _design; }
  // DesignSet of the present design at a new gain (state kept), without the
  // peaking arithmetic, for designs made several at a time (BandDesigns.h):
  // Unchanged and Designed as DesignSet returns false and true; Inputs: the
  // design is taken and its inputs written to lane a_nLane, and
  // CoefficientsTake must follow with what _PeakingCoefficients would give.
  eDesignStart GainDesignStart(double a_fGain, SBandLanes& a_rLanes, int a_nLane);
  void CoefficientsTake(const Dsp::Biquad& a_rCoefficients) { _coefficients = a_rCoefficients; }

  // Runs a block in place; a band that passes unchanged leaves the samples
  // and its state untouched.
  void Process(float* a_pfSamples, int a_nFrames);
  // Appends to the fused chain what Process does, for this channel and
  // a_rOther, the other one (nothing for a band that passes unchanged); false,
  // with nothing appended, when they differ.
  bool ChainAppend(CBandFilter& a_rOther, Chain::CSections& a_rChain);

  bool PassesUnchanged() const { return ParamModel::PassesUnchanged(_design.fGain); }
  const Dsp::Biquad& Coefficients() const { return _coefficients; }
  const Dsp::BiquadState& State() const {
    if (_pChain) _pChain->StatesPublish();
    return _state;
  }
  // Clears a state that has become infinite or NaN.
  void NonFiniteStateClear();

 private:
  void _Retune();
  // Everything of the design but the peaking arithmetic; false when the
  // band passes unchanged at its rate and has its (identity) coefficients.
  // TInputs: SPeakingInputs or the same fields in a lane of SBandLanes.
  template <class TInputs>
  bool _InputsPrepare(TInputs& a_rInputs);
  // The Audio EQ Cookbook's peaking section (Q form), divided by a0, with Q
  // and the gain interpolated from the table steps.
  static Dsp::Biquad _PeakingCoefficients(const SPeakingInputs& a_rIn);

  // The place on the grid, 0..1 over the 32 bands.
  double _fPosition = 0.0;
  // The centre frequency (0 until known) and the sine and cosine of its
  // angular frequency at _fCentreRate.
  double _fCentre = 0.0;
  double _fCentreRate = 0.0;
  double _fSinW = 0.0, _fCosW = 0.0;
  SDesign _design;
  Dsp::Biquad _coefficients;
  Dsp::BiquadState _state;
  // The chain the state was last appended to, which may hold it.
  const Chain::CSections* _pChain = nullptr;
};

}  // namespace Mavix
