// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "engine/chain/ChainKernel.h"
#include "platform/dsp/Biquad.h"

namespace Dsp {
class Cascade;
}

namespace Mavix::Chain {

// The fused chain as its stages describe it, in processing order. Each stage
// appends its own sections for both channels, with the flags that make the
// vector kernel compute exactly what the stage's scalar Process computes, and
// the states of both channels.
//
// Between blocks the states stay here, in the kernels' layout (quadruples per
// section, SGroupJob): the chain takes them from the stages' filters before
// its first block and then holds them, so that no block gathers or writes
// back anything. While the chain holds them the filters' own copies are
// stale; StatesRelease gives them back (before the sections are described
// anew, before the per-filter path runs, before a filter's state is reset or
// cleared) and StatesPublish copies them out for a reader: a stage's read
// access to its states calls it for the chain it appended them to.
class CSections {
 public:
  explicit CSections(int a_nCapacity);

  // Begins a new description; gives the states back first.
  void Clear();
  void Append(const SSection& a_rSection, Dsp::BiquadState& a_rState0, Dsp::BiquadState& a_rState1);
  // The sections of a cascade of both channels; the term the cascade adds at
  // its first section alternates with each sample and is carried from block
  // to block by the cascades. False, with nothing appended, when the two
  // cascades differ.
  bool CascadeAppend(Dsp::Cascade& a_r0, Dsp::Cascade& a_r1, bool a_bRoundIn);
  // The states of the last section appended become +0 where subnormal at the
  // end of each block.
  void StatesFlushAtEndMark() { _pnStatesFlushAtEnd[_nFlushesAtEnd++] = _nCount - 1; }

  int Capacity() const { return _nCapacity; }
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
  SSection* Sections() { return _pSections.get(); }
  // Takes the filters' states unless the chain holds them already.
  void StatesTake();
  void StatesRelease();
  void StatesPublish() const;
  // The states of the block so far, and where a run of the kernels writes
  // the states after it; StatesAdvance makes those the block's states. A run
  // can so be repeated from the same states.
  const double* States() const { return _apfStates[_nCurrent]; }
  double* StatesNext() { return _apfStates[_nCurrent ^ 1]; }
  void StatesAdvance() { _nCurrent ^= 1; }
  void StatesFlushAtEnd();
  // Takes each cascade's term for the next sample into its first section.
  void AlternatingTermsTake();
  // After an odd number of samples the cascades' terms have flipped.
  void AlternatingTermsFlip();

 private:
  // Quadruples of the section's owners, written back or copied out.
  void _StatesWrite() const;

  int _nCapacity;
  std::unique_ptr<SSection[]> _pSections;
  std::unique_ptr<Dsp::BiquadState*[]> _ppStates;
  // The sections whose states are flushed at the end of each block.
  std::unique_ptr<int[]> _pnStatesFlushAtEnd;
  int _nFlushesAtEnd = 0;
  std::unique_ptr<double[]> _pfStates;
  double* _apfStates[2];
  int _nCurrent = 0;
  bool _bStatesHeld = false;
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
