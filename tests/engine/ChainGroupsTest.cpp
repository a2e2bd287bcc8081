// SPDX-License-Identifier: GPL-3.0-or-later
// How the fused chain cuts its sections into kernel groups: every section in
// exactly one group, no group over the kernel's limit, never more groups than
// the chain has room for, and on wide vectors the anti-alias cascades of High
// Quality in groups of their own.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/stages/StageList.h"

namespace {

using Mavix::Chain::SSection;

// A chain as the stages append it: the up cascade (alternating term on its
// first section, nothing rounded), the bands and the low cut (rounded), the
// down cascade (alternating term, first section rounded).
std::vector<SSection> _Chain(int a_nCascade, int a_nBands, bool a_bLowCut) {
  std::vector<SSection> sections;
  auto cascade = [&](bool a_bRoundFirst) {
    for (int i = 0; i < a_nCascade; ++i) {
      SSection s;
      s.bAlternating = i == 0;
      s.bRoundIn = a_bRoundFirst && i == 0;
      sections.push_back(s);
    }
  };
  cascade(false);
  for (int b = 0; b < a_nBands + (a_bLowCut ? 1 : 0); ++b) {
    SSection s;
    s.bRoundIn = true;
    sections.push_back(s);
  }
  cascade(true);
  return sections;
}

std::vector<int> _Plan(const std::vector<SSection>& a_sections, int a_nGroupMax) {
  int anSizes[Mavix::Chain::MAX_GROUPS] = {};
  const int n = Mavix::Chain::GroupsPlan(a_sections.data(), int(a_sections.size()), a_nGroupMax, anSizes);
  return {anSizes, anSizes + n};
}

TEST(ChainGroups, WideVectorsKeepTheCascadesApart) {
  struct SCase {
    int nGroupMax, nCascade, nBands;
    bool bLowCut;
    std::vector<int> expected;
  };
  const SCase aCases[] = {
      // Groups of at most 32 sections.
      {32, 0, 32, false, {32}},             // 1x
      {32, 0, 32, true, {17, 16}},          // 1x with the low cut: even halves
      {32, 2, 32, false, {18, 18}},         // order 4: short cascades join the bands
      {32, 16, 32, false, {16, 32, 16}},    // High Quality
      {32, 16, 32, true, {16, 32, 17}},     // the low cut moves on to the down cascade
      {32, 16, 5, false, {16 + 5, 16}},     // a few bands join the up cascade
      {32, 16, 0, false, {16, 16}},         // all bands at 0 dB
      // Groups of at most 36 (AVX-512): the whole order-4 chain is one group,
      // the cascades of High Quality still get groups of their own.
      {36, 0, 32, false, {32}},
      {36, 0, 32, true, {33}},
      {36, 2, 32, false, {36}},
      {36, 2, 32, true, {19, 18}},
      {36, 16, 32, false, {16, 32, 16}},
      {36, 16, 32, true, {16, 33, 16}},
      {36, 16, 5, false, {16 + 5, 16}},
      {36, 16, 0, false, {16, 16}},
  };
  for (const SCase& c : aCases) {
    EXPECT_EQ(_Plan(_Chain(c.nCascade, c.nBands, c.bLowCut), c.nGroupMax), c.expected)
        << "at most " << c.nGroupMax << ": " << c.nCascade << " cascade sections, " << c.nBands << " bands"
        << (c.bLowCut ? ", low cut" : "");
  }
}

TEST(ChainGroups, EverySectionInOneGroupWithinTheLimits) {
  for (int nGroupMax : {5, 10, 32, 36}) {
    for (int nCascade : {0, 2, 16}) {
      for (int nBands = 0; nBands <= 32; ++nBands) {
        for (bool bLowCut : {false, true}) {
          const std::vector<SSection> sections = _Chain(nCascade, nBands, bLowCut);
          const std::vector<int> plan = _Plan(sections, nGroupMax);
          ASSERT_LE(plan.size(), size_t(Mavix::Chain::MAX_GROUPS));
          EXPECT_EQ(std::accumulate(plan.begin(), plan.end(), 0), int(sections.size()));
          for (int n : plan) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, nGroupMax);
          }
        }
      }
    }
  }
}

}  // namespace
