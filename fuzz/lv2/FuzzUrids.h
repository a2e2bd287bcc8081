// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The map of the LV2 fuzz targets: the URIs below get the URIDs 1, 2, 3 ...
// in this order before the code under test maps anything, so that the seed
// corpora (fuzz/lv2/make_corpus.py) can spell atoms with fixed numbers.

#include <lv2/atom/atom.h>

#include "UridMap.h"
#include "lv2/AnalyserProtocol.h"
#include "lv2/PortModel.h"

namespace MavixFuzz {

inline constexpr const char* k_aszUris[] = {
    LV2_ATOM__Sequence,
    LV2_ATOM__Object,
    LV2_ATOM__Vector,
    LV2_ATOM__Float,
    LV2_ATOM__String,
    Mavix::LV2::ANALYSER_REQUEST_URI,
    Mavix::LV2::ANALYSER_FRAMES_URI,
    Mavix::LV2::ANALYSER_FRAMES_KEY_URI,
    Mavix::LV2::STATE_PATCH_URI,
};

class CFuzzUridMap : public MavixTest::CUridMap {
 public:
  CFuzzUridMap() {
    for (const char* sz : k_aszUris) Urid(sz);
  }
};

}  // namespace MavixFuzz
