// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include "engine/stages/AnalyserTap.h"
#include "lv2/AnalyserProtocol.h"

namespace Mavix::LV2 {

// The DSP's side of the analyser: a UI's request on the request port holds
// for ANALYSER_REQUEST_HOLD_SECONDS of audio. While one holds, the device's
// tap feeds a ring of this sender's and each block's frames leave on the
// frames port, as many as the host's buffer takes, the rest dropped. With no
// request the tap stays detached and a block costs one check here, besides
// the empty sequence every atom output gets.
//
// Everything runs on the audio thread. The ring is attached and detached
// there, between blocks, so Detach never has a block in flight to wait for.
class CAnalyserSender {
 public:
  // Without the host's map no atom can be read or written: the ports are
  // left unconnected, so no request comes and the frames port is left alone.
  CAnalyserSender(LV2_URID_Map* a_pMap, double a_fRate);

  void RequestsConnect(const void* a_pData) {
    if (_bMapped) _pRequests = static_cast<const LV2_Atom_Sequence*>(a_pData);
  }
  void FramesConnect(void* a_pData) {
    if (_bMapped) _pFrames = static_cast<LV2_Atom_Sequence*>(a_pData);
  }

  // Around the processing of one block.
  void BlockBegin(CAnalyserTap& a_rTap);
  void BlockEnd(CAnalyserTap& a_rTap, uint32_t a_nFrames);

 private:
  void _RequestsTake();
  // Leaves an empty sequence; the capacity the host gave.
  uint32_t _FramesClear();
  void _FramesSend(uint32_t a_cbCapacity);

  SAnalyserUrids _urids;
  bool _bMapped;
  CAnalyserRing _ring{ANALYSER_BLOCK_FRAMES};
  const LV2_Atom_Sequence* _pRequests = nullptr;
  LV2_Atom_Sequence* _pFrames = nullptr;
  uint64_t _nHoldFrames;
  uint64_t _nHoldLeft = 0;
  bool _bAttached = false;
};

}  // namespace Mavix::LV2
