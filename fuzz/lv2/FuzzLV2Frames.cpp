// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the atom a host hands the UI from analyser_frames (the
// buffer of a port event in the atom:eventTransfer format), taken by the
// UI's analyser receiver into the ring a view controller attached. No more
// frames may come out than the atom's bytes can hold.

#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzUrids.h"
#include "engine/stages/AnalyserTap.h"
#include "lv2/AnalyserReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  MavixFuzz::CFuzzUridMap map;
  Mavix::LV2::CAnalyserReceiver receiver(&map.map);
  Mavix::CAnalyserRing ring(Mavix::LV2::ANALYSER_BLOCK_FRAMES);
  receiver.Tap().Attach(&ring);
  // A copy the size of the input, aligned as a host's buffer is.
  std::vector<uint64_t> vAtom((a_cbData + 7) / 8);
  if (a_cbData > 0) std::memcpy(vAtom.data(), a_pData, a_cbData);
  receiver.EventTake(a_cbData > 0 ? vAtom.data() : nullptr, a_cbData);
  receiver.Tap().Detach();
  std::vector<Mavix::SAnalyserFrame> vFrames(Mavix::LV2::ANALYSER_BLOCK_FRAMES);
  if (ring.Read(vFrames.data(), vFrames.size()) > a_cbData / sizeof(Mavix::SAnalyserFrame)) __builtin_trap();
  return 0;
}
