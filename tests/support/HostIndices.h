// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The equaliser's parameters as a host sees them: by host index, and the
// record's flags. Written out here as the host's view, independent of the
// plug-in's own tag table.

#include "platform/vst24/AEffect.h"

namespace MavixTest::HostIndex {

constexpr int Band(int a_nBand) { return a_nBand; }  // bands 0..31, 15 Hz .. 20 kHz
inline constexpr int BAND_1000_HZ = Band(18);
inline constexpr int INPUT_GAIN = 32;
inline constexpr int SCALE = 33;
inline constexpr int LOW_CUT = 34;
inline constexpr int HIGH_QUALITY = 35;
inline constexpr int OVERSAMPLING = 36;
inline constexpr int BYPASS = 37;
inline constexpr int COUNT = 38;

}  // namespace MavixTest::HostIndex

namespace MavixTest {

// An editor, replacing processing and state chunks.
inline constexpr VstInt32 EQUALISER_FLAGS = effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks;
static_assert(EQUALISER_FLAGS == 49);

}  // namespace MavixTest
