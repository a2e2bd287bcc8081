// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>

#include "engine/stages/AnalyserTap.h"

// The messages between the DSP and the UI that carry the analyser: the UI
// asks for frames with a request object on the request port; while a request
// holds, the DSP sends each block's frames as one object on the frames port:
//
//   [ a mg:AnalyserFrames ; mg:frames (vector of atom:Float) ]
//
// (mg: standing for the plug-in's URI and "#"), the vector holding the
// (in, out) pairs of the block one after the other, so the frame count is
// half its length. The request is [ a mg:AnalyserRequest ].
namespace Mavix::LV2 {

inline constexpr char ANALYSER_FRAMES_URI[] = "urn:orvane:mavix-graviq:Mg7x#AnalyserFrames";
inline constexpr char ANALYSER_FRAMES_KEY_URI[] = "urn:orvane:mavix-graviq:Mg7x#frames";
inline constexpr char ANALYSER_REQUEST_URI[] = "urn:orvane:mavix-graviq:Mg7x#AnalyserRequest";

// A request holds for this long of audio; a UI renews it well before.
inline constexpr double ANALYSER_REQUEST_HOLD_SECONDS = 2.0;

struct SAnalyserUrids {
  // All 0 without a map.
  explicit SAnalyserUrids(LV2_URID_Map* a_pMap);
  LV2_URID atomObject, atomSequence, atomVector, atomFloat, atomEventTransfer;
  LV2_URID frames, framesKey, request;
};

// What precedes the pairs of a frames event in a sequence: the event's time
// and the object down to the vector's header.
struct SFramesEventHead {
  LV2_Atom_Event event;
  LV2_Atom_Object_Body object;
  LV2_Atom_Property_Body property;
  LV2_Atom_Vector_Body vector;
};
static_assert(sizeof(SFramesEventHead) == 48 && sizeof(SAnalyserFrame) == 2 * sizeof(float));

// The head of an event at time 0 carrying a_nFrames pairs.
SFramesEventHead FramesEventHead(const SAnalyserUrids& a_rUrids, uint32_t a_nFrames);

// The bytes of a sequence holding one event of a_nFrames pairs.
constexpr uint32_t FramesSequenceSize(uint32_t a_nFrames) {
  return static_cast<uint32_t>(sizeof(LV2_Atom_Sequence) + sizeof(SFramesEventHead) +
                               a_nFrames * sizeof(SAnalyserFrame));
}

// The frames port asks hosts for a buffer that takes a block this long.
inline constexpr uint32_t ANALYSER_BLOCK_FRAMES = 4096;
inline constexpr uint32_t ANALYSER_FRAMES_MINIMUM_SIZE = FramesSequenceSize(ANALYSER_BLOCK_FRAMES);

// The UI's request, a whole atom.
LV2_Atom_Object AnalyserRequest(const SAnalyserUrids& a_rUrids);
// Whether an atom whose body the caller has bounded is a request.
bool IsAnalyserRequest(const SAnalyserUrids& a_rUrids, const LV2_Atom& a_rAtom);

// The pairs a frames object carries, read where they lie; no frames for
// anything else or anything whose sizes do not add up within a_cbBuffer.
struct SFramesView {
  const std::byte* pPairs = nullptr;
  size_t nFrames = 0;
};
SFramesView FramesOf(const SAnalyserUrids& a_rUrids, const void* a_pAtom, size_t a_cbBuffer);

}  // namespace Mavix::LV2
