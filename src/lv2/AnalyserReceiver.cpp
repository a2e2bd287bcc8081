// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/AnalyserReceiver.h"

#include <algorithm>
#include <cstring>

namespace Mavix::LV2 {

// The pairs lie in the host's buffer as floats; they are copied out a piece
// at a time rather than read through another type.
void CAnalyserReceiver::EventTake(const void* a_pAtom, size_t a_cbAtom) {
  const SFramesView view = FramesOf(_urids, a_pAtom, a_cbAtom);
  SAnalyserFrame aPiece[256];
  for (size_t nDone = 0; nDone < view.nFrames;) {
    const size_t n = std::min(std::size(aPiece), view.nFrames - nDone);
    std::memcpy(aPiece, view.pPairs + nDone * sizeof(SAnalyserFrame), n * sizeof(SAnalyserFrame));
    _tap.FramesWrite(aPiece, n);
    nDone += n;
  }
}

}  // namespace Mavix::LV2
