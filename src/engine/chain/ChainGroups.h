// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chain/ChainKernel.h"

namespace Mavix::Chain {

// How the fused chain cuts its sections into the groups that one kernel call
// runs: a_pnSizes (room for GroupsMax(a_nCapacity), the groups of the
// longest chain there is room for) receives the sizes of consecutive groups
// of at most a_nGroupMax sections; returns their number. a_pnScratch has room
// for a_nCapacity.
//
// A vector whose sections all round their input, or none does, costs less
// than one that mixes them, so long stretches of either kind (the cascades of
// the High Quality anti-alias filters, the bands) get groups of their own.
// Short stretches join their neighbours, and a stretch is cut into groups of
// even size: a small group waits on the latency of one step rather than on
// the work in it.
int GroupsPlan(const SSection* a_pSections, int a_nSections, int a_nGroupMax, int a_nCapacity, int* a_pnSizes,
               int* a_pnScratch);

}  // namespace Mavix::Chain
