// SPDX-License-Identifier: GPL-3.0-or-later
#include "NonFiniteCount.h"

#include <cmath>
#include <cstdio>

namespace Graviq {

// Tallies NaN and infinite samples per channel and remembers where the first one was, for
// NonFiniteText to put into words. Calls add up over successive blocks, which must come in file
// order for the remembered place to be the earliest.
void CNonFiniteCount::Count(float const* a_pInterleaved, sf_count_t a_nFrames, sf_count_t a_nFrameFirst) {
  const size_t nChannels = _vnPerChannel.size();
  for (size_t i = 0; i < static_cast<size_t>(a_nFrames) * nChannels; ++i) {
    if (std::isfinite(a_pInterleaved[i])) continue;
    // With two channels, index 7 is channel 1 of frame 3; in a block starting at frame 1000 that
    // is frame 1003.
    const size_t nChannel = i % nChannels;
    ++_vnPerChannel[nChannel];
    // Negative means nothing found yet; once set, the place stays.
    if (_nFrameFirst < 0) {
      _nFrameFirst = a_nFrameFirst + static_cast<sf_count_t>(i / nChannels);
      _nChannelFirst = static_cast<int>(nChannel);
    }
  }
}

void CNonFiniteCount::Silence(float* a_pInterleaved, sf_count_t a_nFrames, sf_count_t a_nFrameFirst) {
  // Counting must come first, since the zeros written below are finite and would hide the samples.
  Count(a_pInterleaved, a_nFrames, a_nFrameFirst);
  for (size_t i = 0; i < static_cast<size_t>(a_nFrames) * _vnPerChannel.size(); ++i)
    if (!std::isfinite(a_pInterleaved[i])) a_pInterleaved[i] = 0.0f;
}

long long CNonFiniteCount::Total() const {
  long long nTotal = 0;
  for (long long n : _vnPerChannel) nTotal += n;
  return nTotal;
}

std::string NonFiniteText(CNonFiniteCount const& a_rCount, double a_fRate) {
  const long long nTotal = a_rCount.Total();
  if (nTotal == 0) return "";
  // Only two channels get names; other layouts show the total and the frame.
  const bool bStereo = a_rCount.PerChannel().size() == 2;
  std::string szText = std::to_string(nTotal) + (nTotal == 1 ? " sample" : " samples");
  if (bStereo)
    szText += " (left " + std::to_string(a_rCount.PerChannel()[0]) + ", right " +
              std::to_string(a_rCount.PerChannel()[1]) + ")";
  char szWhere[96];
  std::snprintf(szWhere, sizeof szWhere, ", the first at %.3f s (frame %lld%s)",
                static_cast<double>(a_rCount.FrameFirst()) / a_fRate, static_cast<long long>(a_rCount.FrameFirst()),
                bStereo ? (a_rCount.ChannelFirst() == 0 ? ", left" : ", right") : "");
  return szText + szWhere;
}

}  // namespace Graviq
