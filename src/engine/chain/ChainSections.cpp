// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/chain/ChainSections.h"

#include <cfloat>
#include <cmath>

#include "foundation/Assert.h"
#include "platform/dsp/Cascade.h"

namespace Mavix::Chain {

namespace {

// Compares just the flags whose change makes Changes() ask for Everything; coefficients are
// compared apart. The alternating terms take no part in either comparison, as AlternatingTermsTake
// rewrites them from the cascades.
bool _SameFlags(const SSection& a_a, const SSection& a_b) {
  return a_a.bAlternating == a_b.bAlternating && a_a.bRoundIn == a_b.bRoundIn && a_a.bFlush == a_b.bFlush;
}

// As Dsp::BiquadState::subnormalsFlush takes it.
bool _Subnormal(double a_f) { return a_f != 0.0 && std::fabs(a_f) < DBL_MIN; }

}  // namespace

// Holds two buffers of four doubles per section, one for the block's states and one for a run's
// output. _apfStates points into _pfStates, so _pfStates must stay declared before it.
CSections::CSections(int a_nCapacity)
    : _nCapacity(a_nCapacity),
      _pSections(new SSection[a_nCapacity]),
      _ppStates(new Dsp::BiquadState*[2 * a_nCapacity]()),
      _pnStatesFlushAtEnd(new int[a_nCapacity]()),
      _pfStates(new double[8 * a_nCapacity]()),
      _apfStates{_pfStates.get(), _pfStates.get() + 4 * a_nCapacity} {}

void CSections::Clear() {
  // Must come before _nCount is zeroed, because _StatesWrite covers the first _nCount sections.
  StatesRelease();
  _nCount = 0;
  _nFlushesAtEnd = 0;
  _nAlternating = 0;
}

void CSections::Append(const SSection& a_rSection, Dsp::BiquadState& a_rState0, Dsp::BiquadState& a_rState1) {
  MAVIX_ASSERT(_nCount < _nCapacity && !_bStatesHeld);
  SSection& rSection = _pSections[_nCount];
  // Clear leaves the old sections in place, so this compares with what the slot held in the
  // previous description. Describing the same chain again thus sets neither flag, and the kernels
  // can keep their prepared groups.
  if (!_SameFlags(rSection, a_rSection)) _bFlagsChanged = true;
  if (rSection.c != a_rSection.c) _bCoefficientsChanged = true;
  rSection = a_rSection;
  // Only the addresses are kept, so the filters' states must stay where they are until the next
  // Clear.
  _ppStates[2 * _nCount] = &a_rState0;
  _ppStates[2 * _nCount + 1] = &a_rState1;
  ++_nCount;
}

bool CSections::CascadeAppend(Dsp::Cascade& a_r0, Dsp::Cascade& a_r1, bool a_bRoundIn) {
  const int nStages = a_r0.getNumStages();
  if (nStages != a_r1.getNumStages() || nStages == 0) return false;
  // All stages are compared before anything is recorded, so a refusal leaves the description as it
  // was. Cascades without stages are refused too.
  for (int i = 0; i < nStages; ++i) {
    if (a_r0[i] != a_r1[i]) return false;
  }
  MAVIX_ASSERT(_nAlternating < 2);
  // Taken before the loop below appends, _nCount is the index of the cascade's first section, the
  // one that carries the term.
  _anAlternating[_nAlternating] = _nCount;
  _apAlternating[_nAlternating][0] = &a_r0;
  _apAlternating[_nAlternating][1] = &a_r1;
  ++_nAlternating;
  for (int i = 0; i < nStages; ++i) {
    SSection s;
    s.c = a_r0[i];
    // The cascade adds its term at the first section and rounds only its input.
    s.bAlternating = i == 0;
    s.bRoundIn = a_bRoundIn && i == 0;
    Append(s, a_r0.states()[i], a_r1.states()[i]);
  }
  return true;
}

void CSections::StatesTake() {
  if (_bStatesHeld) return;
  double* const pf = _apfStates[_nCurrent];
  for (int p = 0; p < _nCount; ++p) {
    for (int ch = 0; ch < 2; ++ch) {
      // A section's quadruple is s1 of both channels, then s2 of both. For section 3, channel 1,
      // s1 goes to index 13 and s2 to 15.
      pf[4 * p + ch] = _ppStates[2 * p + ch]->s1;
      pf[4 * p + 2 + ch] = _ppStates[2 * p + ch]->s2;
    }
  }
  _bStatesHeld = true;
}

void CSections::_StatesWrite() const {
  const double* const pf = _apfStates[_nCurrent];
  for (int p = 0; p < _nCount; ++p) {
    for (int ch = 0; ch < 2; ++ch) {
      _ppStates[2 * p + ch]->s1 = pf[4 * p + ch];
      _ppStates[2 * p + ch]->s2 = pf[4 * p + 2 + ch];
    }
  }
}

void CSections::StatesRelease() {
  // A second release does nothing, so old chain states cannot overwrite what the filters have
  // computed since.
  if (!_bStatesHeld) return;
  _StatesWrite();
  _bStatesHeld = false;
}

void CSections::StatesPublish() const {
  if (_bStatesHeld) _StatesWrite();
}

// Works on the current buffer, so it has to follow the block's last StatesAdvance. A negative zero
// or a NaN is not subnormal and stays as it is.
void CSections::StatesFlushAtEnd() {
  double* const pf = _apfStates[_nCurrent];
  for (int n = 0; n < _nFlushesAtEnd; ++n) {
    const int p = _pnStatesFlushAtEnd[n];
    for (int i = 4 * p; i < 4 * p + 4; ++i) {
      if (_Subnormal(pf[i])) pf[i] = 0.0;
    }
  }
}

void CSections::AlternatingTermsTake() {
  // The cascade flips its term before it adds it, so the block's first
  // sample gets the negated stored term.
  for (int a = 0; a < _nAlternating; ++a) {
    for (int ch = 0; ch < 2; ++ch)
      _pSections[_anAlternating[a]].afAlternating[ch] = -_apAlternating[a][ch]->alternatingTerm();
  }
}

// With a stored term t, three samples get -t, t, -t. The term then has to be stored as -t, so that
// the next stretch starts with t. After an even number the stored term is already right.
void CSections::AlternatingTermsFlip() {
  for (int a = 0; a < _nAlternating; ++a) {
    for (Dsp::Cascade* pCascade : _apAlternating[a]) pCascade->setAlternatingTerm(-pCascade->alternatingTerm());
  }
}

}  // namespace Mavix::Chain
