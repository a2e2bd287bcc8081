// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/AnalyserSender.h"

#include <algorithm>
#include <cstring>

namespace Mavix::LV2 {

CAnalyserSender::CAnalyserSender(LV2_URID_Map* a_pMap, double a_fRate)
    : _urids(a_pMap),
      _bMapped(a_pMap != nullptr),
      _nHoldFrames(static_cast<uint64_t>(std::max(a_fRate, 1.0) * ANALYSER_REQUEST_HOLD_SECONDS)) {}

void CAnalyserSender::BlockBegin(CAnalyserTap& a_rTap) {
  if (_pRequests) _RequestsTake();
  if (_nHoldLeft > 0 && !_bAttached) {
    a_rTap.Attach(&_ring);
    _bAttached = true;
  }
}

void CAnalyserSender::BlockEnd(CAnalyserTap& a_rTap, uint32_t a_nFrames) {
  const uint32_t cbCapacity = _FramesClear();
  if (!_bAttached) return;
  _FramesSend(cbCapacity);
  _nHoldLeft -= std::min<uint64_t>(_nHoldLeft, a_nFrames);
  if (_nHoldLeft == 0) {
    a_rTap.Detach();
    _bAttached = false;
  }
}

// The host gives the buffer's capacity as the sequence's size; it is taken
// as the whole buffer, header included, which errs on the safe side.
uint32_t CAnalyserSender::_FramesClear() {
  if (!_pFrames) return 0;
  const uint32_t cbCapacity = _pFrames->atom.size;
  if (cbCapacity >= sizeof(LV2_Atom_Sequence)) {
    _pFrames->atom = {sizeof(LV2_Atom_Sequence_Body), _urids.atomSequence};
    _pFrames->body = {0, 0};
  }
  return cbCapacity;
}

// The host's sequence: its events are bounded by its size and each by the
// bytes that remain; whatever does not add up ends the reading.
void CAnalyserSender::_RequestsTake() {
  if (_pRequests->atom.type != _urids.atomSequence || _pRequests->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
  const auto* p = reinterpret_cast<const std::byte*>(_pRequests + 1);
  size_t cbLeft = _pRequests->atom.size - sizeof(LV2_Atom_Sequence_Body);
  while (cbLeft >= sizeof(LV2_Atom_Event)) {
    LV2_Atom_Event event;
    std::memcpy(&event, p, sizeof event);
    if (event.body.size > cbLeft - sizeof event) return;
    if (IsAnalyserRequest(_urids, *reinterpret_cast<const LV2_Atom*>(p + sizeof event.time))) _nHoldLeft = _nHoldFrames;
    const size_t cbStep = std::min((sizeof event + event.body.size + 7) & ~size_t{7}, cbLeft);
    p += cbStep;
    cbLeft -= cbStep;
  }
}

// The frames that do not fit are dropped with those the ring held back.
void CAnalyserSender::_FramesSend(uint32_t a_cbCapacity) {
  if (a_cbCapacity >= FramesSequenceSize(1)) {
    auto* pEvent = reinterpret_cast<std::byte*>(_pFrames + 1);
    auto* pPairs = reinterpret_cast<SAnalyserFrame*>(pEvent + sizeof(SFramesEventHead));
    const size_t nFit = (a_cbCapacity - FramesSequenceSize(0)) / sizeof(SAnalyserFrame);
    const auto nFrames = static_cast<uint32_t>(_ring.Read(pPairs, nFit));
    if (nFrames > 0) {
      const SFramesEventHead head = FramesEventHead(_urids, nFrames);
      std::memcpy(pEvent, &head, sizeof head);
      _pFrames->atom.size += static_cast<uint32_t>(sizeof head + nFrames * sizeof(SAnalyserFrame));
    }
  }
  _ring.Keep(0);
}

}  // namespace Mavix::LV2
