// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleConversion.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace Graviq {

namespace {
constexpr uint64_t kNoiseSeed = 0x6772617669712121ull;
constexpr int kDitherMaxBits = 16;
}  // namespace

int IntegerBits(int a_nFormat) {
  switch (a_nFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 0;
  }
}

bool DitherWanted(int a_nBits, bool a_bDitherAsked) {
  return a_bDitherAsked && a_nBits > 0 && a_nBits <= kDitherMaxBits;
}

CSampleConverter::CSampleConverter(int a_nBits, int a_nChannels, bool a_bDither)
    : _fScale(std::ldexp(1.0, a_nBits - 1)), _fMax(_fScale - 1.0), _fMin(-_fScale), _nShift(32 - a_nBits),
      _bDither(a_bDither), _vnClipped(static_cast<size_t>(a_nChannels), 0), _nNoiseState(kNoiseSeed) {}

double CSampleConverter::_DitherNoise() {
  // Two uniform values in [-0.5, 0.5) LSB from splitmix64; their sum has the
  // triangular density that makes the error's mean and power independent of
  // the signal.
  double fSum = 0.0;
  for (int i = 0; i < 2; ++i) {
    _nNoiseState += 0x9e3779b97f4a7c15ull;
    uint64_t z = _nNoiseState;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    fSum += std::ldexp(static_cast<double>(z >> 11), -53) - 0.5;
  }
  return fSum;
}

void CSampleConverter::Convert(float const* a_pInterleaved, int* a_pOut, size_t a_nFrames) {
  const size_t nChannels = _vnClipped.size();
  for (size_t i = 0; i < a_nFrames * nChannels; ++i) {
    double fValue = static_cast<double>(a_pInterleaved[i]) * _fScale;
    // No integer holds them; silence rather than a full-scale click.
    if (!std::isfinite(fValue)) fValue = 0.0;
    const double fRounded = std::round(fValue);
    if (fRounded > _fMax || fRounded < _fMin) {
      ++_vnClipped[i % nChannels];
      fValue = fRounded > _fMax ? _fMax : _fMin;
    } else if (_bDither && fRounded != fValue) {
      // A sample already on a step has no error to decorrelate: left alone,
      // flat and bypassed renders stay bit for bit. Nor may the noise take a
      // sample within full scale beyond it.
      fValue = std::clamp(std::round(fValue + _DitherNoise()), _fMin, _fMax);
    } else {
      fValue = fRounded;
    }
    a_pOut[i] = static_cast<int>(static_cast<uint32_t>(static_cast<int32_t>(fValue)) << _nShift);
  }
}

std::string ClipCountText(SClipCount const& a_rCount) {
  long long nTotal = 0;
  for (long long n : a_rCount.vnSamples) nTotal += n;
  if (nTotal == 0) return a_rCount.bInteger ? "clipped: none" : "";
  std::string szText = std::string(a_rCount.bInteger ? "clipped: " : "above full scale: ") +
                       std::to_string(nTotal) + (nTotal == 1 ? " sample" : " samples");
  if (a_rCount.vnSamples.size() == 2)
    szText += " (left " + std::to_string(a_rCount.vnSamples[0]) + ", right " + std::to_string(a_rCount.vnSamples[1]) + ")";
  if (!a_rCount.bInteger) szText += ", kept: the output encoding is not integer";
  return szText;
}

}  // namespace Graviq
