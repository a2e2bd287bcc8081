// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "engine/chain/ChainSections.h"
#include "engine/chain/FusedChain.h"
#include "platform/dsp/Butterworth.h"

namespace Mavix {

// The rate at which the sections between the up and the down filter run.
// The bands and the anti-alias filters were designed at this product formed
// in single precision, the low cut at the product formed in double. The
// factor is a power of two, so both are exact and equal: one helper serves
// every design and keeps each bit for bit as it was.
inline double OversampledRate(float a_fHostRate, int a_nFactor) {
  return static_cast<double>(a_nFactor) * static_cast<double>(a_fHostRate);
}

// Raises one channel's rate by zero-stuffing and low-pass filtering, and
// brings it back down by low-pass filtering and keeping every factor-th
// sample. Order-4 Butterworth anti-alias filters, or order 32 with High
// Quality, with their corner just below the host's Nyquist frequency.
class COversampler {
 public:
  static constexpr int MAX_FACTOR = 8;
  // The High Quality filters' order, and so the most sections of a filter.
  static constexpr int MAX_ORDER = 32;
  static constexpr int MAX_FILTER_SECTIONS = (MAX_ORDER + 1) / 2;
  static_assert(CFusedChain::CHUNK % MAX_FACTOR == 0, "every chunk of the fused chain must hold whole frames");

  COversampler();

  // A new host rate or factor designs the four filters anew, clearing their
  // states; High Quality picks the pair in use.
  void DesignRateSet(float a_fHostRate);
  void FactorSet(int a_nFactor);
  void HighQualitySet(bool a_bHighQuality) { _bHighQuality = a_bHighQuality; }
  int Factor() const { return _nFactor; }
  bool HighQuality() const { return _bHighQuality; }

  float* Upsample(const float* a_pfIn, int a_nFrames);
  void Downsample(float* a_pfOut, int a_nFrames);
  // Append to the fused chain what the filtering of Upsample and of
  // Downsample does, for this channel and a_rOther, the other one (nothing at
  // factor 1); false, with nothing appended, when they differ.
  bool UpChainAppend(COversampler& a_rOther, Chain::CSections& a_rChain);
  bool DownChainAppend(COversampler& a_rOther, Chain::CSections& a_rChain);
  // Grows the buffer for blocks of the given length at any factor; never shrinks.
  void BufferReserve(int a_nFrames);

  int Capacity() const { return _nCapacity; }
  const Dsp::Cascade& UpFilter(bool a_bHighQuality) const;
  const Dsp::Cascade& DownFilter(bool a_bHighQuality) const;
  // Clear every section state of the up or the down filter in use that has
  // become infinite or NaN.
  void UpStatesNonFiniteClear();
  void DownStatesNonFiniteClear();

 private:
  void _FiltersDesign();
  // The pair that High Quality selects.
  Dsp::Cascade& _UpFilterInUse();
  Dsp::Cascade& _DownFilterInUse();

  float _fDesignRate = 44100.0f;
  int _nFactor = 1;
  bool _bHighQuality = true;
  std::unique_ptr<float[]> _pfBuffer;
  int _nCapacity = 0;
  Dsp::Butterworth::LowPass<4> _up4;
  Dsp::Butterworth::LowPass<4> _down4;
  Dsp::Butterworth::LowPass<MAX_ORDER> _up32;
  Dsp::Butterworth::LowPass<MAX_ORDER> _down32;
  // The chain the filters' states were last appended to, which may hold them.
  const Chain::CSections* _pChain = nullptr;
};

}  // namespace Mavix
