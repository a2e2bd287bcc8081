// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/chain/FusedChain.h"

#include <algorithm>
#include <cmath>

#include "engine/chain/ChainGroups.h"
#include "engine/chain/FloatEnvironment.h"
#include "engine/chain/SamplePairs.h"

namespace Mavix {

CFusedChain::CFusedChain(int a_nMaxSections)
    : _sections(a_nMaxSections),
      _pfIn(new double[2 * CHUNK]()),
      _pfA(new double[2 * CHUNK]()),
      _pfB(new double[2 * CHUNK]()),
      _pPrepared(new SPrepared[Chain::GroupsMax(a_nMaxSections)]),
      _pnGroupSizes(new int[Chain::GroupsMax(a_nMaxSections)]()),
      _pnPlanScratch(new int[a_nMaxSections]()) {}

const double* CFusedChain::_GroupsRun(Chain::FnGroupRun a_pfnRun, int a_nSamples, bool a_bExact) {
  const double* pfSource = _pfIn.get();
  double* apfTarget[2] = {_pfA.get(), _pfB.get()};
  int nTarget = 0;
  const double* const pfStates = _sections.States();
  double* const pfStatesNext = _sections.StatesNext();
  for (int nGroup = 0, nFirst = 0; nGroup < _nGroups; nFirst += _pnGroupSizes[nGroup++]) {
    Chain::SGroupJob job;
    job.pPrepared = _pPrepared[nGroup].a;
    job.eArrange = _eArrange;
    job.pSections = _sections.Sections() + nFirst;
    job.nSections = _pnGroupSizes[nGroup];
    job.pfStateIn = pfStates + 4 * nFirst;
    job.pfStateOut = pfStatesNext + 4 * nFirst;
    job.pfIn = pfSource;
    job.pfOut = apfTarget[nTarget];
    job.nSamples = a_nSamples;
    job.bExact = a_bExact;
    a_pfnRun(job);
    pfSource = apfTarget[nTarget];
    nTarget ^= 1;
  }
  _eArrange = Chain::ePrepare::Nothing;
  return pfSource;
}

bool CFusedChain::Process(float a_fGain, int a_nFactor, float* const* a_ppBuffers, int a_nFrames,
                          Chain::eKernelPath a_ePath) {
  const Chain::FnGroupRun pfnRun = Chain::GroupRunner(a_ePath);
  if (!pfnRun) return false;
  _bStatesFinite = true;
  if (_sections.Count() == 0) {
    // As the gain stage does: a unity gain leaves every bit as it is.
    if (a_fGain != 1.0f) {
      for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < a_nFrames; ++i) a_ppBuffers[ch][i] *= a_fGain;
      }
    }
    return true;
  }
  const int nSamples = a_nFactor * a_nFrames;
  const Chain::ePrepare eChanges = a_ePath != _ePrepared ? Chain::ePrepare::Everything : _sections.Changes();
  if (eChanges == Chain::ePrepare::Everything) {
    _ePrepared = a_ePath;
    _nGroups = Chain::GroupsPlan(_sections.Sections(), _sections.Count(), Chain::GroupSectionsMax(a_ePath),
                                 _sections.Capacity(), _pnGroupSizes.get(), _pnPlanScratch.get());
  }
  // What a block without samples left undone is still due.
  _eArrange = std::max(_eArrange, eChanges);
  _sections.ChangesClear();
  _sections.StatesTake();
  // Only the subnormal flag matters here, and it is seldom set: reading the
  // control register costs less than writing it.
  if (FloatSubnormalSeen()) FloatFlagsClear();

  for (int nStart = 0; nStart < nSamples; nStart += CHUNK) {
    const int nCount = std::min(CHUNK, nSamples - nStart);
    const int nFrameFirst = nStart / a_nFactor;
    const int nFrames = nCount / a_nFactor;
    float* const pfLeft = a_ppBuffers[0] + nFrameFirst;
    float* const pfRight = a_ppBuffers[1] + nFrameFirst;
    Chain::PairsUpsample(pfLeft, pfRight, nFrames, a_fGain, a_nFactor, _pfIn.get());
    _sections.AlternatingTermsTake();
    const double* pfResult = _GroupsRun(pfnRun, nCount, false);
    if (FloatSubnormalSeen()) {
      // Some value came near the subnormal range, where the bands' flushes
      // may act: run the stretch again from the same states with them.
      pfResult = _GroupsRun(pfnRun, nCount, true);
      FloatFlagsClear();
    }
    // A state that is infinite or NaN makes each later output of its section
    // so, and with it the input of every section after it: the chain's last
    // output of the stretch is finite only when every state is.
    const double* const pfLast = pfResult + 2 * (nCount - 1);
    _bStatesFinite = _bStatesFinite && std::isfinite(pfLast[0]) && std::isfinite(pfLast[1]);
    Chain::PairsDownsample(pfResult, a_nFactor, nFrames, pfLeft, pfRight);
    _sections.StatesAdvance();
    if (nCount % 2 != 0) _sections.AlternatingTermsFlip();
  }
  _sections.StatesFlushAtEnd();
  return true;
}

}  // namespace Mavix
