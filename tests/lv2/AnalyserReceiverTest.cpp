// SPDX-License-Identifier: GPL-3.0-or-later
// The UI's receiver of analyser frames: the pairs of a well-formed frames
// object reach the ring the view controller attached, in order; anything
// else, or anything whose sizes do not add up within the buffer, is ignored.
// The objects are made with LV2's own forge.

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>

#include <cstring>
#include <functional>
#include <vector>

#include "UridMap.h"
#include "lv2/AnalyserProtocol.h"
#include "lv2/AnalyserReceiver.h"

namespace {

using namespace Mavix::LV2;
using Mavix::SAnalyserFrame;

const std::vector<float> k_vPairs = {0.5f, 0.25f, -0.5f, -0.25f, 1.0f, 0.125f};

struct SCase {
  const char* szName;
  // Forges the object into the forge's buffer; may change it afterwards.
  std::function<void(LV2_Atom_Forge&, MavixTest::CUridMap&, LV2_Atom*)> fnMake;
  // Bytes the host leaves out of the atom it hands over (0 or less).
  int cbCut;
  size_t nExpected;
};

void _Frames(LV2_Atom_Forge& a_rForge, MavixTest::CUridMap& a_rMap, const std::vector<float>& a_rv,
             LV2_URID a_nChildType, bool a_bOtherFirst = false) {
  LV2_Atom_Forge_Frame frame;
  lv2_atom_forge_object(&a_rForge, &frame, 0, a_rMap.Urid(ANALYSER_FRAMES_URI));
  if (a_bOtherFirst) {
    lv2_atom_forge_key(&a_rForge, a_rMap.Urid("urn:test:other"));
    lv2_atom_forge_int(&a_rForge, 7);
  }
  lv2_atom_forge_key(&a_rForge, a_rMap.Urid(ANALYSER_FRAMES_KEY_URI));
  lv2_atom_forge_vector(&a_rForge, sizeof(float), a_nChildType, static_cast<uint32_t>(a_rv.size()), a_rv.data());
  lv2_atom_forge_pop(&a_rForge, &frame);
}

const SCase k_aCases[] = {
    {"whole", [](auto& f, auto& m, auto*) { _Frames(f, m, k_vPairs, f.Float); }, 0, 3},
    {"after another property", [](auto& f, auto& m, auto*) { _Frames(f, m, k_vPairs, f.Float, true); }, 0, 3},
    {"an odd float left over",
     [](auto& f, auto& m, auto*) {
       std::vector<float> v = k_vPairs;
       v.push_back(9.0f);
       _Frames(f, m, v, f.Float);
     },
     0, 3},
    {"a vector of ints", [](auto& f, auto& m, auto*) { _Frames(f, m, k_vPairs, f.Int); }, 0, 0},
    {"another object type",
     [](auto& f, auto& m, auto*) {
       LV2_Atom_Forge_Frame frame;
       lv2_atom_forge_object(&f, &frame, 0, m.Urid(ANALYSER_REQUEST_URI));
       lv2_atom_forge_pop(&f, &frame);
     },
     0, 0},
    {"not an object", [](auto& f, auto&, auto*) { lv2_atom_forge_float(&f, 1.0f); }, 0, 0},
    {"cut short by the host", [](auto& f, auto& m, auto*) { _Frames(f, m, k_vPairs, f.Float); }, -8, 0},
    {"a property longer than its object",
     [](auto& f, auto& m, LV2_Atom* a_pAtom) {
       _Frames(f, m, k_vPairs, f.Float);
       a_pAtom->size -= 8;
     },
     0, 0},
};

class AnalyserReceiver : public ::testing::TestWithParam<SCase> {};

TEST_P(AnalyserReceiver, TakesWholeFramesObjectsOnly) {
  MavixTest::CUridMap map;
  CAnalyserReceiver receiver(&map.map);
  Mavix::CAnalyserRing ring(64);
  receiver.Tap().Attach(&ring);

  alignas(8) uint8_t aBuffer[512] = {};
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, &map.map);
  lv2_atom_forge_set_buffer(&forge, aBuffer, sizeof aBuffer);
  auto* pAtom = reinterpret_cast<LV2_Atom*>(aBuffer);
  GetParam().fnMake(forge, map, pAtom);
  receiver.EventTake(aBuffer, static_cast<size_t>(static_cast<int>(sizeof(LV2_Atom) + pAtom->size) + GetParam().cbCut));

  SAnalyserFrame aRead[8];
  const size_t nRead = ring.Read(aRead, std::size(aRead));
  ASSERT_EQ(nRead, GetParam().nExpected);
  for (size_t i = 0; i < nRead; ++i) {
    EXPECT_EQ(aRead[i].fIn, k_vPairs[2 * i]);
    EXPECT_EQ(aRead[i].fOut, k_vPairs[2 * i + 1]);
  }
  receiver.Tap().Detach();
}

void PrintTo(const SCase& a_rCase, std::ostream* a_pOut) { *a_pOut << a_rCase.szName; }

INSTANTIATE_TEST_SUITE_P(Events, AnalyserReceiver, ::testing::ValuesIn(k_aCases));

}  // namespace
