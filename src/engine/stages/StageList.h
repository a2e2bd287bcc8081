// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <tuple>

#include "engine/chain/ChainGroups.h"
#include "engine/chain/ChainKernel.h"
#include "engine/stages/BandsStage.h"
#include "engine/stages/DownFilterStage.h"
#include "engine/stages/InputGainStage.h"
#include "engine/stages/LowCutStage.h"
#include "engine/stages/UpFilterStage.h"

namespace Mavix {

// The processing path in the order a sample meets it, written once. Each
// stage is a plain class of its own file, owned by value in the list, with:
//   MAX_SECTIONS                 the most sections it appends to the chain
//   ChainAppend(list, chain)     appends its sections for both channels, with
//                                their flags and states, to the fused chain;
//                                false when the channels differ
//   Process(list, channel, s)    the per-filter path for one channel's block
//   ResponseAt(list, f)          its response at f (Hz over the oversampled
//                                rate), as designed for channel 0
//   NonFiniteStatesClear(list)   clears states that became infinite or NaN
// (list: the whole list, for a stage that works with another one's objects).
// The engine's per-filter path, the fused chain's description, the path's
// response, the chain's size and the benchmark's breakdown all walk it.
using CStageList = std::tuple<CInputGainStage, CUpFilterStage, CBandsStage, CLowCutStage, CDownFilterStage>;

// a_f(stage) for every stage, in order.
template <class L, class F>
void StagesEach(L& a_rStages, F&& a_f) {
  std::apply([&](auto&... a_rStage) { (a_f(a_rStage), ...); }, a_rStages);
}
// a_f(stage) in order while it returns true; whether it did for all.
template <class L, class F>
bool StagesAll(L& a_rStages, F&& a_f) {
  return std::apply([&](auto&... a_rStage) { return (a_f(a_rStage) && ...); }, a_rStages);
}

template <class L>
struct TStagesSectionsMax;
template <class... T>
struct TStagesSectionsMax<std::tuple<T...>> {
  static constexpr int VALUE = (0 + ... + T::MAX_SECTIONS);
};

namespace Chain {

// The longest chain the stages can describe, and its most groups.
inline constexpr int MAX_SECTIONS = TStagesSectionsMax<CStageList>::VALUE;
inline constexpr int MAX_GROUPS = GroupsMax(MAX_SECTIONS);

// GroupsPlan for chains of the stage list; a_pnSizes has room for MAX_GROUPS.
inline int GroupsPlan(const SSection* a_pSections, int a_nSections, int a_nGroupMax, int* a_pnSizes) {
  int anScratch[MAX_SECTIONS];
  return GroupsPlan(a_pSections, a_nSections, a_nGroupMax, MAX_SECTIONS, a_pnSizes, anScratch);
}

}  // namespace Chain

}  // namespace Mavix
