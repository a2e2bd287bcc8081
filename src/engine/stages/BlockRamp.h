// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Mavix {

// A value that moves across one block, sample by sample, in a straight line
// from the value the previous block ended on to this block's value. Sample i
// of a block of n gets
//   start + (end - start) * ((i + 1) / n),
// formed in double precision and rounded to single precision. The share
// (i + 1) / n is exactly 1 at the last sample, so the block's last sample has
// the block's value and the next block continues from it; a block whose start
// and end are equal has that value in every sample.
class CBlockRamp {
 public:
  CBlockRamp(float a_fStart, float a_fEnd, int a_nFrames)
      : _fStart(a_fStart),
        _fDistance(static_cast<double>(a_fEnd) - static_cast<double>(a_fStart)),
        _fFrames(a_nFrames) {}

  float At(int a_nSample) const {
    return static_cast<float>(_fStart + _fDistance * (static_cast<double>(a_nSample + 1) / _fFrames));
  }

 private:
  double _fStart;
  double _fDistance;
  double _fFrames;
};

}  // namespace Mavix
