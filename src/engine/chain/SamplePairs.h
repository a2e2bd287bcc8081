// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Mavix::Chain {

// Zero-stuffing and decimation of the fused chain, which runs both channels
// side by side as pairs of doubles: the input gain a_fGain and the
// zero-stuffing exactly as the per-channel path stores them in single
// precision (frame k becomes pair k * factor, the pairs between are 0), and
// pair k * factor back to frame k, rounded to single precision.
void PairsUpsample(const float* a_pfLeft, const float* a_pfRight, int a_nFrames, float a_fGain, int a_nFactor,
                   double* a_pfPairs);
void PairsDownsample(const double* a_pfPairs, int a_nFactor, int a_nFrames, float* a_pfLeft, float* a_pfRight);

}  // namespace Mavix::Chain
