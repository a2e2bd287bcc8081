// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "engine/chain/ChainKernel.h"
#include "engine/chain/ChainSections.h"

namespace Mavix {

// Runs one block of the oversampled chain of both channels as one chain of
// sections at the oversampled rate: the oversampler's zero-stuffing in front,
// then the sections the stages have appended to Sections(), then the
// oversampler's decimation. Computes exactly what the per-filter path
// computes, including every rounding to single precision between filters, the
// alternating terms and the flushes. The states of the sections stay in the
// chain between blocks (CSections).
class CFusedChain {
 public:
  // Oversampled samples per pass through the groups: a whole number of
  // frames at every factor (Oversampler.h checks it).
  static constexpr int CHUNK = 4096;

  // Room for chains of up to a_nMaxSections sections.
  explicit CFusedChain(int a_nMaxSections);

  // The stages append their sections here (CEqualiserEngine::_ChainDescribe).
  Chain::CSections& Sections() { return _sections; }

  // Input gain and chain for two channels in place, at a_nFactor times the
  // rate of the frames. False, with nothing touched, on the reference path.
  bool Process(float a_fGain, int a_nFactor, float* const* a_ppBuffers, int a_nFrames, Chain::eKernelPath a_ePath);
  // Whether every state of the chain was finite at the end of the last
  // Process: a non-finite state stays non-finite in every later sample, so
  // then no filter needs its non-finite check. (False may also follow from a
  // last output that overflowed.)
  bool StatesFinite() const { return _bStatesFinite; }
  // Gives the filters their states back; the next Process takes them again.
  void StatesRelease() { _sections.StatesRelease(); }

 private:
  const double* _GroupsRun(Chain::FnGroupRun a_pfnRun, int a_nSamples, bool a_bExact);

  struct alignas(Chain::PREPARED_ALIGNMENT) SPrepared {
    unsigned char a[Chain::PREPARED_BYTES];
  };

  Chain::CSections _sections;
  bool _bStatesFinite = true;
  std::unique_ptr<double[]> _pfIn, _pfA, _pfB;
  // The groups as the kernel of _ePrepared arranged them for the sections.
  std::unique_ptr<SPrepared[]> _pPrepared;
  std::unique_ptr<int[]> _pnGroupSizes, _pnPlanScratch;
  int _nGroups = 0;
  Chain::eKernelPath _ePrepared = Chain::eKernelPath::Reference;
  Chain::ePrepare _eArrange = Chain::ePrepare::Everything;
};

}  // namespace Mavix
