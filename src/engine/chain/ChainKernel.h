// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The interface between the engine and the vector kernels that run a chain of
// second-order sections for both channels at once. The kernels live in units
// of their own, each compiled for one instruction set and chosen at run time.

#include "platform/dsp/Biquad.h"

namespace Mavix::Chain {

// The fewest sections a group call takes on any path (SSE2), which bounds the
// number of groups of a chain. (The stage list gives the chain's largest
// number of sections, MAX_SECTIONS, and so MAX_GROUPS.)
inline constexpr int GROUP_SECTIONS_MIN = 5;
constexpr int GroupsMax(int a_nSections) { return (a_nSections + GROUP_SECTIONS_MIN - 1) / GROUP_SECTIONS_MIN; }
// Room for what a kernel prepares for one group: the coefficients arranged
// in its vectors, kept from block to block while the sections stay.
inline constexpr int PREPARED_BYTES = 6144;
inline constexpr int PREPARED_ALIGNMENT = 64;

// What a kernel arranges anew in a group's prepared layout (SGroupJob).
enum class ePrepare : int { Nothing, Coefficients, Everything };

// One direct-form-II section in double precision, with the same coefficients
// for both channels:
//   w = ((x - a1 s1) - a2 s2) [+ e];  y = (b0 w + b1 s1) + b2 s2;  s2 = s1; s1 = w.
struct SSection {
  Dsp::Biquad c;
  // The term e added to w of the block's first sample, per channel; its sign
  // flips from sample to sample.
  double afAlternating[2] = {0.0, 0.0};
  bool bAlternating = false;
  // The input is rounded to single precision first (it was stored as float).
  bool bRoundIn = false;
  // w and y become +0 when they are subnormal.
  bool bFlush = false;
};

// A run of consecutive sections over a stretch of samples. Samples are pairs
// (channel 0, channel 1) of doubles; states are quadruples per section
// (s1 of channel 0, s1 of channel 1, s2 of channel 0, s2 of channel 1), read
// from pfStateIn at the start and written to pfStateOut at the end (which may
// be pfStateIn). pfOut receives the last section's outputs and may not be
// pfIn.
struct SGroupJob {
  const SSection* pSections = nullptr;
  int nSections = 0;
  const double* pfStateIn = nullptr;
  double* pfStateOut = nullptr;
  const double* pfIn = nullptr;
  double* pfOut = nullptr;
  int nSamples = 0;
  // PREPARED_BYTES aligned to PREPARED_ALIGNMENT, kept by the caller for this
  // group, where the kernel arranges the sections before it runs them: all of
  // it after the number of sections, a flag or the path changed since the
  // last call for this group, only the coefficients after they alone changed
  // (a glide), nothing otherwise.
  void* pPrepared = nullptr;
  ePrepare eArrange = ePrepare::Everything;
  // With bExact the flushes are made; without, the caller must check that no
  // subnormal operand occurred (FloatSubnormalSeen) and otherwise run again
  // with bExact from the same states: without a subnormal anywhere, the
  // flushes cannot have changed anything.
  bool bExact = false;
};

using FnGroupRun = void (*)(const SGroupJob&);

enum class eKernelPath : int { Reference = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

bool PathAvailable(eKernelPath a_ePath);
// The path used for processing: the widest available one unless forced.
eKernelPath PathActive();
// For tests and benchmarks; an unavailable path falls back to the reference.
void PathForce(eKernelPath a_ePath);
void PathForceClear();
const char* PathName(eKernelPath a_ePath);

// Null for the reference path.
FnGroupRun GroupRunner(eKernelPath a_ePath);
// Largest number of sections one group call takes on that path.
int GroupSectionsMax(eKernelPath a_ePath);

// The units per instruction set.
void GroupRunSse2(const SGroupJob& a_rJob);
void GroupRunAvx2(const SGroupJob& a_rJob);
void GroupRunAvx512(const SGroupJob& a_rJob);
int GroupSectionsMaxSse2();
int GroupSectionsMaxAvx2();
int GroupSectionsMaxAvx512();

}  // namespace Mavix::Chain
