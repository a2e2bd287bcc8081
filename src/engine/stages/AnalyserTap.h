// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Mavix {

// One frame as the analyser sees it: the mean of the channels going into the
// equaliser and coming out of it.
struct SAnalyserFrame {
  float fIn;
  float fOut;
};

// A single-producer single-consumer ring of analyser frames: the audio thread
// writes, the editor reads. Neither side waits for the other; when the reader
// falls behind, the frames that do not fit are dropped.
class CAnalyserRing {
 public:
  // The capacity is rounded up to a power of two.
  explicit CAnalyserRing(size_t a_nCapacity);

  // Producer: the inputs of a block go into the free slots (as many as fit),
  // the outputs into the same slots; Publish makes them readable.
  size_t InputsWrite(const float* const* a_ppChannels, int a_nChannels, int a_nFrames);
  void OutputsWrite(const float* const* a_ppChannels, int a_nChannels, size_t a_nFrames);
  void Publish(size_t a_nFrames);
  // Producer: frames made elsewhere (an LV2 UI receives them from the DSP),
  // as many as fit, published at once; the number written.
  size_t FramesWrite(const SAnalyserFrame* a_pFrames, size_t a_nFrames);

  // Consumer: reads up to a_nMax frames; the number read. Keeping skips all
  // but the newest a_nKeep frames.
  size_t Read(SAnalyserFrame* a_pFrames, size_t a_nMax);
  void Keep(size_t a_nKeep);

 private:
  std::unique_ptr<SAnalyserFrame[]> _pFrames;
  size_t _nMask;
  // Frames written and read since the start; each written by one side only.
  alignas(64) std::atomic<size_t> _nWritten{0};
  alignas(64) std::atomic<size_t> _nRead{0};
};

// Where the audio path hands its samples to an open editor. The editor
// attaches a ring when it opens and detaches it when it closes, both off the
// audio thread; with no ring attached a block costs one relaxed load. (The
// LV2 DSP, whose UI lives apart, attaches a ring of its own on the audio
// thread between blocks, where Detach has no block to wait for.)
class CAnalyserTap {
 public:
  // Editor side. Detach returns once the audio thread no longer touches the
  // ring, so the caller may free it then; only the audio thread is waited for.
  void Attach(CAnalyserRing* a_pRing);
  void Detach();

  // Audio thread: around the processing of one block, in place.
  struct SBlock {
    CAnalyserRing* pRing = nullptr;
    size_t nFrames = 0;
  };
  SBlock Begin(const float* const* a_ppChannels, int a_nChannels, int a_nFrames) {
    if (!_pRing.load(std::memory_order_relaxed)) return {};
    return _Begin(a_ppChannels, a_nChannels, a_nFrames);
  }
  void End(const SBlock& a_rBlock, const float* const* a_ppChannels, int a_nChannels) {
    if (a_rBlock.pRing) _End(a_rBlock, a_ppChannels, a_nChannels);
  }
  // Producer side too: frames made elsewhere go into the attached ring.
  void FramesWrite(const SAnalyserFrame* a_pFrames, size_t a_nFrames) {
    if (_pRing.load(std::memory_order_relaxed)) _FramesWrite(a_pFrames, a_nFrames);
  }

 private:
  CAnalyserRing* _Enter();
  void _Leave();
  SBlock _Begin(const float* const* a_ppChannels, int a_nChannels, int a_nFrames);
  void _End(const SBlock& a_rBlock, const float* const* a_ppChannels, int a_nChannels);
  void _FramesWrite(const SAnalyserFrame* a_pFrames, size_t a_nFrames);

  std::atomic<CAnalyserRing*> _pRing{nullptr};
  // Blocks between Begin and End that found a ring.
  std::atomic<int> _nUsers{0};
};

}  // namespace Mavix
