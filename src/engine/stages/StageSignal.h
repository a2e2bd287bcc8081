// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Mavix {

// The channels every stage keeps (the fused chain runs them side by side).
inline constexpr int STAGE_CHANNELS = 2;

// One channel's block on the per-filter path as the stages hand it on: the
// host's frames, and the samples the next stage works on (the frames
// themselves, or the oversampler's buffer between the up and the down
// filter).
struct SStageSignal {
  float* pfFrames = nullptr;
  int nFrames = 0;
  float* pfSamples = nullptr;
  int nSamples = 0;
};

}  // namespace Mavix
