// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chain/ChainKernel.h"
#include "platform/dsp/Biquad.h"

namespace Dsp {
class Cascade;
}

namespace Mavix::Chain {

// The fused chain as its stages describe it, in processing order. Each stage
// appends its own sections for both channels, with the flags that make the
// vector kernel compute exactly what the stage's scalar Process computes, and
// the states of both channels, which the kernel reads at the start of a block
// and writes back at its end.
class CSections {
 public:
  void Clear();
  void Append(const SSection& a_rSection, Dsp::BiquadState& a_rState0, Dsp::BiquadState& a_rState1);
  // The sections of a cascade of both channels; the term the cascade adds at
  // its first section alternates with each sample and is carried from block
  // to block by the cascades. False, with nothing appended, when the two
  // cascades differ.
  bool CascadeAppend(Dsp::Cascade& a_r0, Dsp::Cascade& a_r1, bool a_bRoundIn);
  // The states of the last section appended become +0 where subnormal at the
  // end of each block.
  void StatesFlushAtEndMark() { _abStatesFlushAtEnd[_nCount - 1] = true; }

  int Count() const { return _nCount; }
  // What changed since the last ChangesClear, and so what the kernels must
  // arrange anew in their prepared groups: everything after the number of
  // sections or a flag changed, the coefficients after they alone did.
  ePrepare Changes() const {
    if (_bFlagsChanged || _nCount != _nCountSeen) return ePrepare::Everything;
    return _bCoefficientsChanged ? ePrepare::Coefficients : ePrepare::Nothing;
  }
  void ChangesClear() {
    _bFlagsChanged = _bCoefficientsChanged = false;
    _nCountSeen = _nCount;
  }

  // For the fused chain.
  SSection* Sections() { return _aSections; }
  void StatesGather(double* a_pfQuadruples) const;
  // Whether every state written back is finite.
  bool StatesCommit(const double* a_pfQuadruples);
  // Takes each cascade's term for the next sample into its first section.
  void AlternatingTermsTake();
  // After an odd number of samples the cascades' terms have flipped.
  void AlternatingTermsFlip();
  void StatesFlushAtEnd();

 private:
  SSection _aSections[MAX_SECTIONS];
  Dsp::BiquadState* _apStates[MAX_SECTIONS][2] = {};
  bool _abStatesFlushAtEnd[MAX_SECTIONS] = {};
  int _nCount = 0;
  int _nCountSeen = -1;
  bool _bFlagsChanged = true;
  bool _bCoefficientsChanged = true;
  // Sections that carry an alternating term and the cascades whose term it is
  // (the up and the down filter).
  int _anAlternating[2] = {};
  Dsp::Cascade* _apAlternating[2][2] = {};
  int _nAlternating = 0;
};

}  // namespace Mavix::Chain
