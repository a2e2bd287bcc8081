/*
 * Runs gain, oversampling, bands and low cut of two channels as one list of second-order sections,
 * with left and right side by side as pairs of doubles. Process first lets _Build list the
 * sections and check that both channels can share them; a false return comes before any sample or
 * state has changed. It then works in chunks: input is widened into _pfIn, states are gathered
 * into _afWork, the groups run, the result is narrowed back into the caller's buffers and the
 * states are committed. The section list points straight into the filters' own states, so it is
 * built anew on each call.
 */
#include "engine/FusedChain.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/FloatEnvironment.h"
#include "engine/GainStage.h"

namespace Mavix {

namespace {

// The gain stage and the zero-stuffing, exactly as the per-filter path
// stores them in single precision: frame k goes to pair k * factor.
void _InputWrite(const float* a_pfLeft, const float* a_pfRight, int a_nFrames, float a_fGain, int a_nFactor,
                 double* a_pfPairs) {
  // Zero-stuffing leaves one sample in a_nFactor, which lowers the level by that factor; this
  // multiplication restores it.
  const float fFactor = static_cast<float>(a_nFactor);
  int k = 0;
#if defined(__SSE2__)
  const __m128 vGain = _mm_set1_ps(a_fGain);
  const __m128 vFactor = _mm_set1_ps(fFactor);
  for (; k + 2 <= a_nFrames; k += 2) {
    // The double load is only a way to fetch two floats, frames k and k + 1, in one unaligned
    // read.
    const __m128 vLeft = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(a_pfLeft + k)));
    const __m128 vRight = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(a_pfRight + k)));
    __m128 v = _mm_unpacklo_ps(vLeft, vRight);  // l0 r0 l1 r1
    // A factor of 1 is skipped, not multiplied, so that the samples keep their exact bits, as in
    // CGainStage.
    if (a_fGain != 1.0f) v = _mm_mul_ps(v, vGain);
    if (a_nFactor != 1) v = _mm_mul_ps(v, vFactor);
    _mm_storeu_pd(a_pfPairs + 2 * k * a_nFactor, _mm_cvtps_pd(v));
    _mm_storeu_pd(a_pfPairs + 2 * (k + 1) * a_nFactor, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
  }
#endif
  // With SSE2 this takes the odd frame left over: of 5 frames, the vectors do 0 to 3 and this does
  // 4. Without SSE2 it does them all.
  for (; k < a_nFrames; ++k) {
    float fLeft = a_pfLeft[k], fRight = a_pfRight[k];
    if (a_fGain != 1.0f) fLeft *= a_fGain, fRight *= a_fGain;
    if (a_nFactor != 1) fLeft *= fFactor, fRight *= fFactor;
    // With factor 4, frame 3 goes to pair 12, that is doubles 24 and 25. The pairs between are not
    // written here; the caller has zeroed them.
    a_pfPairs[2 * k * a_nFactor] = fLeft;
    a_pfPairs[2 * k * a_nFactor + 1] = fRight;
  }
}

// Decimation: pair k * factor becomes frame k, stored in single precision.
void _OutputRead(const double* a_pfPairs, int a_nFactor, int a_nFrames, float* a_pfLeft, float* a_pfRight) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 2 <= a_nFrames; k += 2) {
    const __m128 v0 = _mm_cvtpd_ps(_mm_loadu_pd(a_pfPairs + 2 * k * a_nFactor));        // l0 r0 . .
    const __m128 v1 = _mm_cvtpd_ps(_mm_loadu_pd(a_pfPairs + 2 * (k + 1) * a_nFactor));  // l1 r1 . .
    const __m128 v = _mm_unpacklo_ps(v0, v1);                                         // l0 l1 r0 r1
    _mm_store_sd(reinterpret_cast<double*>(a_pfLeft + k), _mm_castps_pd(v));
    _mm_store_sd(reinterpret_cast<double*>(a_pfRight + k), _mm_castps_pd(_mm_movehl_ps(v, v)));
  }
#endif
  for (; k < a_nFrames; ++k) {
    a_pfLeft[k] = static_cast<float>(a_pfPairs[2 * k * a_nFactor]);
    a_pfRight[k] = static_cast<float>(a_pfPairs[2 * k * a_nFactor + 1]);
  }
}

}  // namespace

// Each buffer holds CHUNK left/right pairs, hence twice CHUNK doubles. They are allocated once, so
// Process needs no allocation of its own.
CFusedChain::CFusedChain()
    : _pfIn(new double[2 * CHUNK]()), _pfA(new double[2 * CHUNK]()), _pfB(new double[2 * CHUNK]()) {}

void CFusedChain::_Add(const Chain::SSection& a_rSection, double* a_pfS1a, double* a_pfS2a, double* a_pfS1b,
                       double* a_pfS2b) {
  _aSections[_nSections] = a_rSection;
  _aStates[_nSections] = SStatePointers{{a_pfS1a, a_pfS1b}, {a_pfS2a, a_pfS2b}};
  ++_nSections;
}

// Appends one section per stage, provided both channels have the same number of stages and equal
// coefficients. A false return may leave the list half filled; that does no harm, since Process
// then runs nothing and the next _Build starts from zero.
bool CFusedChain::_CascadeAdd(Dsp::Cascade& a_rFirst, Dsp::Cascade& a_rSecond, bool a_bRoundIn) {
  const int nStages = a_rFirst.getNumStages();
  if (nStages != a_rSecond.getNumStages() || nStages == 0) return false;
  _anAlternating[_nAlternating] = _nSections;
  _apAlternating[_nAlternating][0] = &a_rFirst;
  _apAlternating[_nAlternating][1] = &a_rSecond;
  ++_nAlternating;
  for (int i = 0; i < nStages; ++i) {
    if (a_rFirst[i] != a_rSecond[i]) return false;
    Chain::SSection s;
    s.c = a_rFirst[i];
    // The cascade adds its term at the first section and rounds only its input.
    s.bAlternating = i == 0;
    s.bRoundIn = a_bRoundIn && i == 0;
    Dsp::BiquadState& r0 = a_rFirst.states()[i];
    Dsp::BiquadState& r1 = a_rSecond.states()[i];
    _Add(s, &r0.s1, &r0.s2, &r1.s1, &r1.s2);
  }
  return true;
}

// The order of the blocks below is the signal path and must stay so: up filter, bands, low cut,
// down filter.
bool CFusedChain::_Build(const SFilters& a_rFilters) {
  _nSections = 0;
  _nAlternating = 0;
  COversampler& os0 = a_rFilters.pOversamplers[0];
  COversampler& os1 = a_rFilters.pOversamplers[1];
  if (os0.Factor() != os1.Factor() || os0.HighQuality() != os1.HighQuality()) return false;
  const bool bOversampled = os0.Factor() != 1;
  // The zero-stuffed input is exact in single precision, so the up filter
  // needs no rounding in front.
  if (bOversampled && !_CascadeAdd(os0.UpFilterInUse(), os1.UpFilterInUse(), false)) return false;
  for (int b = 0; b < BAND_COUNT; ++b) {
    CBandFilter& f0 = a_rFilters.paBands[b][0];
    CBandFilter& f1 = a_rFilters.paBands[b][1];
    const bool bOff0 = f0.PassesUnchanged(), bOff1 = f1.PassesUnchanged();
    // A section always processes both channels, so a band can be left out only when it is idle in
    // both.
    if (bOff0 != bOff1) return false;
    if (bOff0) continue;
    if (f0.Coefficients() != f1.Coefficients()) return false;
    Chain::SSection s;
    s.c = f0.Coefficients();
    // The per-filter path hands floats from filter to filter, so the input of each band is rounded
    // to single precision here too.
    s.bRoundIn = true;
    s.bFlush = true;
    Dsp::BiquadState& r0 = f0.StateForProcessing();
    Dsp::BiquadState& r1 = f1.StateForProcessing();
    _Add(s, &r0.s1, &r0.s2, &r1.s1, &r1.s2);
  }
  if (a_rFilters.bLowCutIn) {
    CLowCutFilter& l0 = a_rFilters.pLowCuts[0];
    CLowCutFilter& l1 = a_rFilters.pLowCuts[1];
    if (l0.Coefficients() != l1.Coefficients()) return false;
    Chain::SSection s;
    s.c = l0.Coefficients();
    // No bFlush here: the low cut's states are flushed once, at the end of Process.
    s.bRoundIn = true;
    Dsp::BiquadState& r0 = l0.StateForProcessing();
    Dsp::BiquadState& r1 = l1.StateForProcessing();
    _Add(s, &r0.s1, &r0.s2, &r1.s1, &r1.s2);
  }
  if (bOversampled && !_CascadeAdd(os0.DownFilterInUse(), os1.DownFilterInUse(), true)) return false;
  return true;
}

void CFusedChain::_StatesGather() {
  for (int p = 0; p < _nSections; ++p) {
    for (int ch = 0; ch < 2; ++ch) {
      // Four doubles per section: s1 left, s1 right, s2 left, s2 right. Section 3 thus occupies 12
      // to 15.
      _afWork[4 * p + ch] = *_aStates[p].apfS1[ch];
      _afWork[4 * p + 2 + ch] = *_aStates[p].apfS2[ch];
    }
  }
}

void CFusedChain::_StatesCommit() {
  for (int p = 0; p < _nSections; ++p) {
    for (int ch = 0; ch < 2; ++ch) {
      *_aStates[p].apfS1[ch] = _afWork[4 * p + ch];
      *_aStates[p].apfS2[ch] = _afWork[4 * p + 2 + ch];
    }
  }
}

// Passes the chunk through the groups, alternating between _pfA and _pfB, and returns the buffer
// written last. _pfIn is only read, which is what allows a second run on the same input. At least
// one section is required, as nGroups is a divisor.
const double* CFusedChain::_GroupsRun(Chain::FnGroupRun a_pfnRun, int a_nGroupMax, int a_nSamples, bool a_bExact) {
  const double* pfSource = _pfIn.get();
  double* apfTarget[2] = {_pfA.get(), _pfB.get()};
  int nTarget = 0;
  // Groups of even size: a small group is bound by the latency of one step
  // rather than by the work in it.
  const int nGroups = (_nSections + a_nGroupMax - 1) / a_nGroupMax;
  // Example: 9 sections with at most 8 per group give 2 groups of size 5, so they run as 5 and 4
  // instead of 8 and 1.
  const int nGroupSize = (_nSections + nGroups - 1) / nGroups;
  for (int nFirst = 0; nFirst < _nSections; nFirst += nGroupSize) {
    Chain::SGroupJob job;
    job.pSections = _aSections + nFirst;
    job.nSections = std::min(nGroupSize, _nSections - nFirst);
    job.pfState = _afWork + 4 * nFirst;
    job.pfIn = pfSource;
    job.pfOut = apfTarget[nTarget];
    job.nSamples = a_nSamples;
    job.bExact = a_bExact;
    a_pfnRun(job);
    pfSource = apfTarget[nTarget];
    nTarget ^= 1;
  }
  return pfSource;
}

bool CFusedChain::Process(const SFilters& a_rFilters, float* const* a_ppBuffers, int a_nFrames,
                          Chain::eKernelPath a_ePath) {
  const Chain::FnGroupRun pfnRun = Chain::GroupRunner(a_ePath);
  if (!pfnRun || !_Build(a_rFilters)) return false;
  const float fGain = a_rFilters.fGain;
  // No oversampling, no active band and no low cut: only the gain is left, and _GroupsRun could
  // not divide an empty list.
  if (_nSections == 0) {
    const CGainStage gainStage(fGain);
    for (int ch = 0; ch < 2; ++ch) gainStage.Process(a_ppBuffers[ch], a_nFrames);
    return true;
  }
  const int nGroupMax = Chain::GroupSectionsMax(a_ePath);
  const int nFactor = a_rFilters.pOversamplers[0].Factor();
  const int nSamples = nFactor * a_nFrames;

  // The factor must divide CHUNK, so that chunks begin on whole frames. 1000 frames at factor 8
  // are 8000 samples: 4096 for frames 0 to 511, then 3904 for frames 512 to 999.
  for (int nStart = 0; nStart < nSamples; nStart += CHUNK) {
    const int nCount = std::min(CHUNK, nSamples - nStart);
    const int nFrameFirst = nStart / nFactor;
    const int nFrameEnd = nFrameFirst + nCount / nFactor;
    // Gain stage and zero-stuffing, exactly as stored in single precision.
    double* const pfIn = _pfIn.get();
    if (nFactor != 1) std::fill(pfIn, pfIn + 2 * nCount, 0.0);
    _InputWrite(a_ppBuffers[0] + nFrameFirst, a_ppBuffers[1] + nFrameFirst, nFrameEnd - nFrameFirst, fGain,
                nFactor, pfIn);
    // Fetched for each chunk, because the previous one may have changed the sign of the stored
    // term.
    for (int a = 0; a < _nAlternating; ++a) {
      for (int ch = 0; ch < 2; ++ch)
        _aSections[_anAlternating[a]].afAlternating[ch] = -_apAlternating[a][ch]->alternatingTerm();
    }

    auto outputWrite = [&](const double* a_pfResult) {
      _OutputRead(a_pfResult, nFactor, nFrameEnd - nFrameFirst, a_ppBuffers[0] + nFrameFirst,
                  a_ppBuffers[1] + nFrameFirst);
    };
    _StatesGather();
    // Cleared directly before the run, so that the flags tell only of this chunk.
    FloatFlagsClear();
    outputWrite(_GroupsRun(pfnRun, nGroupMax, nCount, false));
    if (FloatSubnormalSeen()) {
      // Some value came near the subnormal range, where the bands' flushes
      // may act: run the stretch again from the same states with them.
      _StatesGather();
      // The first result is already in the caller's buffers, but _pfIn still holds the input and
      // the filters still hold the old states, so this run simply overwrites it. Committing the
      // states before the test would break that.
      outputWrite(_GroupsRun(pfnRun, nGroupMax, nCount, true));
    }
    _StatesCommit();
    // The term changes sign with every sample, so after an even count it is back where it began
    // and only an odd count must be recorded.
    if (nCount % 2 != 0) {
      for (int a = 0; a < _nAlternating; ++a) {
        for (Dsp::Cascade* pCascade : _apAlternating[a]) pCascade->setAlternatingTerm(-pCascade->alternatingTerm());
      }
    }
  }
  // Once per block, outside the chunk loop, so the flush does not depend on how the block was
  // divided.
  if (a_rFilters.bLowCutIn) {
    a_rFilters.pLowCuts[0].StatesFlush();
    a_rFilters.pLowCuts[1].StatesFlush();
  }
  return true;
}

}  // namespace Mavix
