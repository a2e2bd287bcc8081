// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Float samples (full scale +/-1) to the integers of a linear PCM output,
// converted here rather than by libsndfile: rounded to nearest, with TPDF
// dither when asked on the samples that fall between two steps, clipped at
// full scale and counted per channel; NaN and infinity become 0.

#include <cstdint>
#include <string>
#include <vector>

namespace Graviq {

// The bits of a linear integer encoding that libsndfile writes from ints
// (8, 16, 24 or 32); 0 for floating-point, companded and compressed ones.
int IntegerBits(int a_nFormat);

// TPDF dither is the default at 16 bits and fewer, where the quantisation
// error of an undithered signal is audible as distortion; 24 and 32 bits are
// rounded only.
bool DitherWanted(int a_nBits, bool a_bDitherAsked);

class CSampleConverter {
 public:
  CSampleConverter(int a_nBits, int a_nChannels, bool a_bDither);
  // Writes each sample left-aligned in 32 bits, as libsndfile's int
  // interface takes it for every integer width.
  void Convert(float const* a_pInterleaved, int* a_pOut, size_t a_nFrames);
  std::vector<long long> const& Clipped() const { return _vnClipped; }

 private:
  double _DitherNoise();

  double _fScale;
  double _fMax, _fMin;
  int _nShift;
  bool _bDither;
  std::vector<long long> _vnClipped;
  uint64_t _nNoiseState;  // the same start for every file: the same command gives the same bytes
};

// Samples beyond full scale, per channel: clipped ones in an integer output,
// kept ones in a floating-point or compressed output.
struct SClipCount {
  bool bInteger = false;
  std::vector<long long> vnSamples;
};

// "clipped: none", "clipped: 12 samples (left 5, right 7)"; for outputs that
// keep such samples, a line only when there are any.
std::string ClipCountText(SClipCount const& a_rCount);

}  // namespace Graviq
