#pragma once

#include <memory>

#include "engine/BandFilter.h"
#include "engine/ChainKernel.h"
#include "engine/LowCutFilter.h"
#include "engine/Oversampler.h"

namespace Mavix {

// Runs one block of the oversampled chain of both channels as one chain of
// sections at the oversampled rate: zero-stuffing in front, then the up
// filter's sections, the active bands, the low cut and the down filter's
// sections, then decimation. Computes exactly what the per-filter path
// computes, including every rounding to single precision between filters, the
// alternating terms and the flushes; the filters' own states are used and
// left as that path leaves them.
class CFusedChain {
 public:
  // Oversampled samples per pass through the groups.
  static constexpr int CHUNK = 4096;

  struct SFilters {
    CBandFilter (*paBands)[2];
    CLowCutFilter* pLowCuts;
    COversampler* pOversamplers;
    float fGain;
    bool bLowCutIn;
  };

  CFusedChain();

  // Gain stage and chain for two channels in place. False, with nothing
  // touched, when the filters of the two channels differ in a way the shared
  // chain cannot run; the caller then takes the per-filter path.
  bool Process(const SFilters& a_rFilters, float* const* a_ppBuffers, int a_nFrames, Chain::eKernelPath a_ePath);

 private:
  struct SStatePointers {
    double* apfS1[2];
    double* apfS2[2];
  };

  bool _Build(const SFilters& a_rFilters);
  void _Add(const Chain::SSection& a_rSection, double* a_pfS1a, double* a_pfS2a, double* a_pfS1b, double* a_pfS2b);
  bool _CascadeAdd(Dsp::Cascade& a_rFirst, Dsp::Cascade& a_rSecond, bool a_bRoundIn);
  void _StatesGather();
  void _StatesCommit();
  const double* _GroupsRun(Chain::FnGroupRun a_pfnRun, int a_nGroupMax, int a_nSamples, bool a_bExact);

  Chain::SSection _aSections[Chain::MAX_SECTIONS];
  SStatePointers _aStates[Chain::MAX_SECTIONS];
  int _nSections = 0;
  // Sections that carry an alternating term and the filters whose term it is.
  int _anAlternating[2] = {};
  Dsp::Cascade* _apAlternating[2][2] = {};
  int _nAlternating = 0;
  alignas(64) double _afWork[4 * Chain::MAX_SECTIONS];
  std::unique_ptr<double[]> _pfIn, _pfA, _pfB;
};

}  // namespace Mavix
