// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// NaN and infinite samples in a render: counted per channel with the first
// one's place, in the input as read and in the plug-in's output, where they
// become silence before any encoder sees them.

#include <sndfile.h>

#include <string>
#include <vector>

namespace Graviq {

class CNonFiniteCount {
 public:
  explicit CNonFiniteCount(int a_nChannels) : _vnPerChannel(static_cast<size_t>(a_nChannels), 0) {}
  // Counts the non-finite samples of a_nFrames interleaved frames, the first
  // of which is frame a_nFrameFirst of the file.
  void Count(float const* a_pInterleaved, sf_count_t a_nFrames, sf_count_t a_nFrameFirst);
  // Counts them as Count does and sets them to 0.
  void Silence(float* a_pInterleaved, sf_count_t a_nFrames, sf_count_t a_nFrameFirst);
  long long Total() const;
  std::vector<long long> const& PerChannel() const { return _vnPerChannel; }
  sf_count_t FrameFirst() const { return _nFrameFirst; }  // -1 when there is none
  int ChannelFirst() const { return _nChannelFirst; }

 private:
  std::vector<long long> _vnPerChannel;
  sf_count_t _nFrameFirst = -1;
  int _nChannelFirst = 0;
};

// "2 samples (left 1, right 1), the first at 0.208 s (frame 10000, left)";
// empty when there are none.
std::string NonFiniteText(CNonFiniteCount const& a_rCount, double a_fRate);

}  // namespace Graviq
