// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "engine/stages/AnalyserTap.h"
#include "lv2/AnalyserProtocol.h"

namespace Mavix::LV2 {

// The UI's side of the frames port: the frames of each event go through the
// tap into the ring the view controller attached, as the audio thread's do
// in the VST module. Port events and the controller's idle both come on the
// UI thread.
class CAnalyserReceiver {
 public:
  explicit CAnalyserReceiver(LV2_URID_Map* a_pMap) : _urids(a_pMap) {}

  CAnalyserTap& Tap() { return _tap; }
  const SAnalyserUrids& Urids() const { return _urids; }
  // An atom the host transferred from the frames port; anything but a
  // well-formed frames object is ignored.
  void EventTake(const void* a_pAtom, size_t a_cbAtom);

 private:
  SAnalyserUrids _urids;
  CAnalyserTap _tap;
};

}  // namespace Mavix::LV2
