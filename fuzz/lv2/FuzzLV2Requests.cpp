// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the events of the sequence a host hands the DSP on
// analyser_request, through the plug-in's descriptor as a host drives it.
// The input starts with the size of the host's buffer for analyser_frames
// (2 bytes) and the block length (2 bytes); the rest is the sequence's body,
// whose size the host states truthfully in the header, as hosts do. After
// the block the frames port must hold a sequence that fits the buffer, its
// one event a frames object of no more frames than the block had.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzUrids.h"
#include "lv2/AnalyserProtocol.h"
#include "lv2/PortModel.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t a_nIndex);

namespace {

using namespace Mavix::LV2;

constexpr uint32_t k_nMaxBlock = 4608;

uint16_t _U16(const uint8_t* a_p) { return static_cast<uint16_t>(a_p[0] | a_p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  if (a_cbData < 4 || a_cbData - 4 > UINT32_MAX - 64) return 0;
  const size_t cbFrames = _U16(a_pData);
  const uint32_t nFrames = 1 + _U16(a_pData + 2) % k_nMaxBlock;
  const size_t cbBody = a_cbData - 4;

  MavixFuzz::CFuzzUridMap map;
  const SAnalyserUrids urids(&map.map);
  const LV2_Feature featureMap = {LV2_URID__map, &map.map};
  const LV2_Feature* const apFeatures[] = {&featureMap, nullptr};
  const LV2_Descriptor* pDescriptor = lv2_descriptor(0);
  LV2_Handle hInstance = pDescriptor->instantiate(pDescriptor, 48000.0, "", apFeatures);
  if (!hInstance) __builtin_trap();

  // Both buffers exactly as long as the host makes them, so that the address
  // sanitizer sees any access past them.
  std::vector<uint64_t> vRequests(1 + (cbBody + 7) / 8);
  auto* pRequests = reinterpret_cast<LV2_Atom_Sequence*>(vRequests.data());
  pRequests->atom = {static_cast<uint32_t>(cbBody), urids.atomSequence};
  std::memcpy(vRequests.data() + 1, a_pData + 4, cbBody);
  // The frames buffer offered as a chunk the size of the whole buffer, the
  // largest size a host can state (some state the room after the header).
  std::unique_ptr<uint8_t[]> pFramesBuffer(new uint8_t[std::max<size_t>(cbFrames, 1)]);
  const bool bFramesConnected = cbFrames >= sizeof(LV2_Atom);
  if (bFramesConnected) {
    const LV2_Atom atomOffer = {static_cast<uint32_t>(cbFrames), map.Urid(LV2_ATOM__Chunk)};
    std::memcpy(pFramesBuffer.get(), &atomOffer, sizeof atomOffer);
  }

  std::vector<float> vAudio(4 * nFrames, 0.25f);
  for (uint32_t p = PORT_IN_LEFT; p <= PORT_OUT_RIGHT; ++p) pDescriptor->connect_port(hInstance, p, &vAudio[p * nFrames]);
  pDescriptor->connect_port(hInstance, PORT_ANALYSER_REQUEST, pRequests);
  // Under 8 bytes a host could not even state the size: no buffer at all.
  pDescriptor->connect_port(hInstance, PORT_ANALYSER_FRAMES, bFramesConnected ? pFramesBuffer.get() : nullptr);
  pDescriptor->activate(hInstance);
  pDescriptor->run(hInstance, nFrames);

  if (cbFrames >= sizeof(LV2_Atom_Sequence)) {
    LV2_Atom_Sequence sequence;
    std::memcpy(&sequence, pFramesBuffer.get(), sizeof sequence);
    if (sequence.atom.type != urids.atomSequence || sizeof sequence.atom + sequence.atom.size > cbFrames)
      __builtin_trap();
    if (sequence.atom.size > sizeof(LV2_Atom_Sequence_Body)) {
      const uint8_t* pEvent = pFramesBuffer.get() + sizeof sequence;
      const size_t cbEvents = sequence.atom.size - sizeof(LV2_Atom_Sequence_Body);
      const SFramesView view = FramesOf(urids, pEvent + sizeof(LV2_Atom_Event::time), cbEvents - sizeof(int64_t));
      if (view.nFrames == 0 || view.nFrames > nFrames) __builtin_trap();
    }
  }
  pDescriptor->deactivate(hInstance);
  pDescriptor->cleanup(hInstance);
  return 0;
}
