// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/chain/ChainGroups.h"

#include <algorithm>

namespace Mavix::Chain {

namespace {

constexpr int k_nStretchGroupMin = 16;

// A new stretch begins with each cascade and where rounding sections follow
// sections that do not round.
bool _StretchBegins(const SSection* a_pSections, int a_n) {
  return a_pSections[a_n].bAlternating || (a_pSections[a_n].bRoundIn && !a_pSections[a_n - 1].bRoundIn);
}

}  // namespace

int GroupsPlan(const SSection* a_pSections, int a_nSections, int a_nGroupMax, int a_nCapacity, int* a_pnSizes,
               int* a_pnScratch) {
  if (a_nSections <= 0) return 0;
  int* const anStretch = a_pnScratch;
  int nStretches = 0;
  anStretch[nStretches++] = 1;
  // Narrow vectors hold one or two sections, so few of them mix kinds, and
  // there the extra groups cost more than the mixing (measured on AVX2).
  const bool bStretches = a_nGroupMax >= k_nStretchGroupMin;
  for (int n = 1; n < a_nSections; ++n) {
    if (bStretches && _StretchBegins(a_pSections, n))
      anStretch[nStretches++] = 1;
    else
      ++anStretch[nStretches - 1];
  }

  // Stretches too short to fill half a group join the one before them (the
  // first joins the next). Half of 32 at most: where a group takes 36
  // sections (AVX-512), the 16-section cascades of High Quality still keep
  // groups of their own.
  const int nShort = std::min(a_nGroupMax, 32) / 2;
  int nKept = 0;
  for (int i = 0; i < nStretches; ++i) {
    if (nKept > 0 && (anStretch[i] < nShort || anStretch[nKept - 1] < nShort))
      anStretch[nKept - 1] += anStretch[i];
    else
      anStretch[nKept++] = anStretch[i];
  }
  nStretches = nKept;

  // A stretch a few sections longer than whole groups hands those to the next
  // stretch when it has room for them there.
  for (int i = 0; i + 1 < nStretches; ++i) {
    const int nExcess = anStretch[i] % a_nGroupMax;
    if (anStretch[i] > a_nGroupMax && nExcess != 0 && anStretch[i + 1] + nExcess <= a_nGroupMax) {
      anStretch[i] -= nExcess;
      anStretch[i + 1] += nExcess;
    }
  }

  int nGroups = 0;
  for (int i = 0; i < nStretches; ++i) nGroups += (anStretch[i] + a_nGroupMax - 1) / a_nGroupMax;
  if (nGroups > GroupsMax(a_nCapacity)) {
    // Only where groups are very small can the stretches need more groups
    // than the chain as one stretch does (which GroupsMax bounds).
    anStretch[0] = a_nSections;
    nStretches = 1;
  }
  nGroups = 0;
  for (int i = 0; i < nStretches; ++i) {
    const int nParts = (anStretch[i] + a_nGroupMax - 1) / a_nGroupMax;
    const int nSize = (anStretch[i] + nParts - 1) / nParts;
    for (int nLeft = anStretch[i]; nLeft > 0; nLeft -= nSize) a_pnSizes[nGroups++] = std::min(nSize, nLeft);
  }
  return nGroups;
}

}  // namespace Mavix::Chain
