// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/BandFilter.h"

#include <cfloat>
#include <cmath>

#include "foundation/Assert.h"

namespace Mavix {

namespace {

// Q by absolute gain in whole dB (0..12); row 0 for bands 0..26, rows 1..5
// for bands 27..31.
constexpr float k_afQByGain[Q_ROWS][13] = {
    {1.2f, 1.2f, 1.3f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f, 2.4f, 2.6f, 2.8f, 2.9f, 3.0f},
    {0.99f, 0.99f, 1.06f, 1.19f, 1.32f, 1.49f, 1.69f, 1.89f, 2.0f, 2.2f, 2.4f, 2.6f, 2.8f},
    {0.88f, 0.88f, 0.95f, 1.04f, 1.16f, 1.3f, 1.47f, 1.67f, 1.87f, 2.0f, 2.2f, 2.4f, 2.6f},
    {0.7f, 0.7f, 0.74f, 0.81f, 0.92f, 1.04f, 1.2f, 1.35f, 1.53f, 1.7f, 1.88f, 2.0f, 2.2f},
    {0.46f, 0.46f, 0.48f, 0.53f, 0.58f, 0.65f, 0.76f, 0.84f, 0.96f, 1.05f, 1.18f, 1.3f, 1.4f},
    {0.14f, 0.14f, 0.16f, 0.18f, 0.2f, 0.22f, 0.25f, 0.28f, 0.32f, 0.36f, 0.39f, 0.42f, 0.45f},
};

template <int Steps>
struct STable {
  SGainStep a[Q_ROWS][Steps];
};

// Steps k = 0..Steps-1 have the gain k - Steps/2 dB and the Q of its magnitude.
template <int Steps>
constexpr STable<Steps> _StepsBuild() {
  STable<Steps> table{};
  constexpr int nMiddle = Steps / 2;
  for (int row = 0; row < Q_ROWS; ++row) {
    for (int k = 0; k < Steps; ++k) {
      const int nDb = k - nMiddle;
      table.a[row][k] = SGainStep{static_cast<float>(nDb), k_afQByGain[row][nDb < 0 ? -nDb : nDb]};
    }
  }
  return table;
}

constexpr STable<WIDE_STEPS> k_wide = _StepsBuild<WIDE_STEPS>();
constexpr STable<NARROW_STEPS> k_narrow = _StepsBuild<NARROW_STEPS>();

inline double _FlushDenormal(double a_x) {
  return (a_x != 0.0 && std::fabs(a_x) < DBL_MIN) ? 0.0 : a_x;
}

int _Row(int a_nBand) { return a_nBand > Q_SHARED_ROW_LAST_BAND ? a_nBand - Q_SHARED_ROW_LAST_BAND : 0; }

}  // namespace

const SGainStep& GainStep(bool a_bWideRange, int a_nRow, int a_nStep) {
  return a_bWideRange ? k_wide.a[a_nRow][a_nStep] : k_narrow.a[a_nRow][a_nStep];
}

CBandFilter::CBandFilter(int a_nBand)
    : _fPosition(static_cast<double>(static_cast<float>(a_nBand) / 31.0f)) {
  _Retune();
}

bool CBandFilter::DesignSet(const SDesign& a_rDesign, bool a_bResetState) {
  if (a_rDesign == _design) return false;
  _design = a_rDesign;
  _Retune();
  if (a_bResetState) _state.reset();
  return true;
}

void CBandFilter::DesignLike(const CBandFilter& a_rDesigned, bool a_bResetState) {
  MAVIX_ASSERT(a_rDesigned._fPosition == _fPosition);
  _design = a_rDesigned._design;
  _coefficients = a_rDesigned._coefficients;
  if (a_bResetState) _state.reset();
}

CBandFilter::eDesignStart CBandFilter::GainDesignStart(double a_fGain, SBandLanes& a_rLanes, int a_nLane) {
  if (a_fGain == _design.fGain) return eDesignStart::Unchanged;
  _design.fGain = a_fGain;
  // Written in place: the batch's lanes are what it reads next.
  struct SLane {
    double &fU, &fT;
    double &fGainC0, &fGainC1, &fGainD0, &fGainD1;
    double &fQC0, &fQC1, &fQD0, &fQD1;
    double &fSinW, &fCosW;
  };
  SBandLanes& L = a_rLanes;
  const int i = a_nLane;
  SLane lane{L.afU[i],   L.afT[i],   L.afGainC0[i], L.afGainC1[i], L.afGainD0[i], L.afGainD1[i],
             L.afQC0[i], L.afQC1[i], L.afQD0[i],    L.afQD1[i],    L.afSinW[i],   L.afCosW[i]};
  return _InputsPrepare(lane) ? eDesignStart::Inputs : eDesignStart::Designed;
}

void CBandFilter::_Retune() {
  SPeakingInputs inputs;
  if (_InputsPrepare(inputs)) _coefficients = _PeakingCoefficients(inputs);
}

template <class TInputs>
bool CBandFilter::_InputsPrepare(TInputs& a_rIn) {
  const double fGain = _design.fGain;
  const bool bWide = _design.bWideRange;
  MAVIX_ASSERT_TEXT(fGain >= 0.0 && fGain <= 1.0, "band gain outside the step tables");
  const double x = _fPosition * 31.0;
  const int c = static_cast<int>(x);
  const int d = c < BAND_COUNT - 1 ? c + 1 : c;
  const double t = x - c;
  a_rIn.fT = t;
  const int nRowC = _Row(c);
  const int nRowD = _Row(d);

  const int nSteps = bWide ? WIDE_STEPS - 1 : NARROW_STEPS - 1;
  const double g = nSteps * fGain;
  const int k = static_cast<int>(g);
  const int k1 = k < nSteps ? k + 1 : k;
  a_rIn.fU = g - k;
  auto step = [bWide](int a_nRow, int a_nStep) -> const SGainStep& { return GainStep(bWide, a_nRow, a_nStep); };
  a_rIn.fGainC0 = step(nRowC, k).fGainDb;
  a_rIn.fGainC1 = step(nRowC, k1).fGainDb;
  a_rIn.fGainD0 = step(nRowD, k).fGainDb;
  a_rIn.fGainD1 = step(nRowD, k1).fGainDb;
  a_rIn.fQC0 = step(nRowC, k).fQ;
  a_rIn.fQC1 = step(nRowC, k1).fQ;
  a_rIn.fQD0 = step(nRowD, k).fQ;
  a_rIn.fQD1 = step(nRowD, k1).fQ;

  // The centre and its sine and cosine depend only on the band's place and
  // the rate: computed when one of them changes, not under every gain
  // change (the same operations on the same values, so the same bits).
  if (_fCentre == 0.0) {
    const double fc = std::pow(10.0, (c + 11 + 1) * 0.1);
    const double fd = std::pow(10.0, (d + 11 + 1) * 0.1);
    _fCentre = fc + (fd - fc) * t;
    _fCentreRate = 0.0;
  }
  const double f = _fCentre;

  // A centre at or above the Nyquist frequency of the rate the band runs at
  // (a host rate below 40 kHz without oversampling) has no valid design: the
  // section would be unstable. Such a band passes the signal unchanged.
  if (!(f < 0.5 * _design.fRate)) {
    _coefficients.setIdentity();
    return false;
  }
  if (_fCentreRate != _design.fRate) {
    const double w0 = f * 6.283185306 / _design.fRate;
    _fSinW = std::sin(w0);
    _fCosW = std::cos(w0);
    _fCentreRate = _design.fRate;
  }
  a_rIn.fSinW = _fSinW;
  a_rIn.fCosW = _fCosW;
  return true;
}

// Every operation here is correctly rounded but the power of ten, so that the
// batch designs (BandDesignsKernelImpl.h) make the same ones in vectors and
// give the same bits; keep both in step.
Dsp::Biquad CBandFilter::_PeakingCoefficients(const SPeakingInputs& a_rIn) {
  auto lerp = [](double a_a, double a_b, double a_t) { return a_a + (a_b - a_a) * a_t; };
  const double gainRowC = lerp(a_rIn.fGainC0, a_rIn.fGainC1, a_rIn.fU);
  const double qRowC = lerp(a_rIn.fQC0, a_rIn.fQC1, a_rIn.fU);
  const double gainRowD = lerp(a_rIn.fGainD0, a_rIn.fGainD1, a_rIn.fU);
  const double qRowD = lerp(a_rIn.fQD0, a_rIn.fQD1, a_rIn.fU);
  const double gainDb = lerp(gainRowC, gainRowD, a_rIn.fT);
  const double q = lerp(qRowC, qRowD, a_rIn.fT);

  const double alpha = a_rIn.fSinW / (2.0 * q);
  const double A = std::pow(10.0, gainDb / 40.0);
  const double b0 = 1.0 + alpha * A, b1 = -2.0 * a_rIn.fCosW, b2 = 1.0 - alpha * A;
  const double a0 = 1.0 + alpha / A, a1 = -2.0 * a_rIn.fCosW, a2 = 1.0 - alpha / A;
  Dsp::Biquad coefficients;
  coefficients.setCoefficients(b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0);
  return coefficients;
}

void CBandFilter::NonFiniteStateClear() {
  if (!std::isfinite(_state.s1) || !std::isfinite(_state.s2)) _state.reset();
}

bool CBandFilter::ChainAppend(CBandFilter& a_rOther, Chain::CSections& a_rChain) {
  const bool bUnchanged = PassesUnchanged();
  if (bUnchanged != a_rOther.PassesUnchanged()) return false;
  if (bUnchanged) return true;
  if (_coefficients != a_rOther._coefficients) return false;
  // Process reads float samples and flushes w and y.
  Chain::SSection s;
  s.c = _coefficients;
  s.bRoundIn = true;
  s.bFlush = true;
  a_rChain.Append(s, _state, a_rOther._state);
  _pChain = a_rOther._pChain = &a_rChain;
  return true;
}

void CBandFilter::Process(float* a_pfSamples, int a_nFrames) {
  if (PassesUnchanged()) return;
  const Dsp::Biquad& c = _coefficients;
  Dsp::BiquadState& s = _state;
  for (int i = 0; i < a_nFrames; ++i) {
    const double w = _FlushDenormal(a_pfSamples[i] - c.a1 * s.s1 - c.a2 * s.s2);
    const double y = _FlushDenormal(c.b0 * w + c.b1 * s.s1 + c.b2 * s.s2);
    s.s2 = s.s1;
    s.s1 = w;
    a_pfSamples[i] = static_cast<float>(y);
  }
}

}  // namespace Mavix
