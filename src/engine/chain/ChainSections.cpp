// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/chain/ChainSections.h"

#include "foundation/Assert.h"
#include "platform/dsp/Cascade.h"

namespace Mavix::Chain {

namespace {

bool _SameFlags(const SSection& a_a, const SSection& a_b) {
  return a_a.bAlternating == a_b.bAlternating && a_a.bRoundIn == a_b.bRoundIn && a_a.bFlush == a_b.bFlush;
}

}  // namespace

void CSections::Clear() {
  _nCount = 0;
  _nAlternating = 0;
}

void CSections::Append(const SSection& a_rSection, Dsp::BiquadState& a_rState0, Dsp::BiquadState& a_rState1) {
  MAVIX_ASSERT(_nCount < MAX_SECTIONS);
  SSection& rSection = _aSections[_nCount];
  if (!_SameFlags(rSection, a_rSection)) _bFlagsChanged = true;
  if (rSection.c != a_rSection.c) _bCoefficientsChanged = true;
  rSection = a_rSection;
  _apStates[_nCount][0] = &a_rState0;
  _apStates[_nCount][1] = &a_rState1;
  _abStatesFlushAtEnd[_nCount] = false;
  ++_nCount;
}

bool CSections::CascadeAppend(Dsp::Cascade& a_r0, Dsp::Cascade& a_r1, bool a_bRoundIn) {
  const int nStages = a_r0.getNumStages();
  if (nStages != a_r1.getNumStages() || nStages == 0) return false;
  for (int i = 0; i < nStages; ++i) {
    if (a_r0[i] != a_r1[i]) return false;
  }
  MAVIX_ASSERT(_nAlternating < 2);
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

void CSections::StatesGather(double* a_pfQuadruples) const {
  for (int p = 0; p < _nCount; ++p) {
    for (int ch = 0; ch < 2; ++ch) {
      a_pfQuadruples[4 * p + ch] = _apStates[p][ch]->s1;
      a_pfQuadruples[4 * p + 2 + ch] = _apStates[p][ch]->s2;
    }
  }
}

bool CSections::StatesCommit(const double* a_pfQuadruples) {
  // x - x is 0 for a finite x and NaN otherwise; the sum stays 0 while every
  // state is finite.
  double fSum = 0.0;
  for (int p = 0; p < _nCount; ++p) {
    for (int ch = 0; ch < 2; ++ch) {
      const double s1 = a_pfQuadruples[4 * p + ch], s2 = a_pfQuadruples[4 * p + 2 + ch];
      _apStates[p][ch]->s1 = s1;
      _apStates[p][ch]->s2 = s2;
      fSum += (s1 - s1) + (s2 - s2);
    }
  }
  return fSum == 0.0;
}

void CSections::AlternatingTermsTake() {
  // The cascade flips its term before it adds it, so the block's first
  // sample gets the negated stored term.
  for (int a = 0; a < _nAlternating; ++a) {
    for (int ch = 0; ch < 2; ++ch)
      _aSections[_anAlternating[a]].afAlternating[ch] = -_apAlternating[a][ch]->alternatingTerm();
  }
}

void CSections::AlternatingTermsFlip() {
  for (int a = 0; a < _nAlternating; ++a) {
    for (Dsp::Cascade* pCascade : _apAlternating[a]) pCascade->setAlternatingTerm(-pCascade->alternatingTerm());
  }
}

void CSections::StatesFlushAtEnd() {
  for (int p = 0; p < _nCount; ++p) {
    if (!_abStatesFlushAtEnd[p]) continue;
    for (Dsp::BiquadState* pState : _apStates[p]) pState->subnormalsFlush();
  }
}

}  // namespace Mavix::Chain
