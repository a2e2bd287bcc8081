// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stages/AnalyserTap.h"

#include <algorithm>
#include <bit>
#include <thread>

namespace Mavix {

namespace {

// Carries channel means from the audio thread to the editor through a ring that never makes either
// side wait. For one block the input means are written first, the output means join them in the
// same slots, and only then does publishing move the written count. The tap guards the ring's
// lifetime: a user count is raised around each use, and detaching clears the pointer and waits for
// that count to reach zero.
float _Mean(const float* const* a_ppChannels, int a_nChannels, size_t a_nFrame) {
  float f = 0.0f;
  for (int ch = 0; ch < a_nChannels; ++ch) f += a_ppChannels[ch][a_nFrame];
  return f / static_cast<float>(a_nChannels);
}

}  // namespace

// A request for 1000 frames allocates 1024 and gives the mask 1023, so "& _nMask" replaces a
// modulo. The minimum is 2.
CAnalyserRing::CAnalyserRing(size_t a_nCapacity)
    : _pFrames(new SAnalyserFrame[std::bit_ceil(std::max<size_t>(a_nCapacity, 2))]()),
      _nMask(std::bit_ceil(std::max<size_t>(a_nCapacity, 2)) - 1) {}

size_t CAnalyserRing::InputsWrite(const float* const* a_ppChannels, int a_nChannels, int a_nFrames) {
  const size_t nWritten = _nWritten.load(std::memory_order_relaxed);
  // Both counts only grow and are masked on access; their unsigned difference is the fill level.
  // With 8 slots, 10 written and 5 read, 3 are free: slots 2, 3 and 4.
  const size_t nFree = _nMask + 1 - (nWritten - _nRead.load(std::memory_order_acquire));
  const size_t nFrames = std::min(nFree, static_cast<size_t>(a_nFrames));
  for (size_t i = 0; i < nFrames; ++i) _pFrames[(nWritten + i) & _nMask].fIn = _Mean(a_ppChannels, a_nChannels, i);
  return nFrames;
}

void CAnalyserRing::OutputsWrite(const float* const* a_ppChannels, int a_nChannels, size_t a_nFrames) {
  // The written count has not moved since InputsWrite, so these are the same slots. The frame
  // count must be the one InputsWrite returned, or unread frames would be overwritten.
  const size_t nWritten = _nWritten.load(std::memory_order_relaxed);
  for (size_t i = 0; i < a_nFrames; ++i) _pFrames[(nWritten + i) & _nMask].fOut = _Mean(a_ppChannels, a_nChannels, i);
}

void CAnalyserRing::Publish(size_t a_nFrames) {
  // With a single producer a load and a store suffice. The release makes the frame contents
  // visible to a reader that acquires the new count.
  _nWritten.store(_nWritten.load(std::memory_order_relaxed) + a_nFrames, std::memory_order_release);
}

size_t CAnalyserRing::FramesWrite(const SAnalyserFrame* a_pFrames, size_t a_nFrames) {
  const size_t nWritten = _nWritten.load(std::memory_order_relaxed);
  const size_t nFree = _nMask + 1 - (nWritten - _nRead.load(std::memory_order_acquire));
  const size_t nFrames = std::min(nFree, a_nFrames);
  for (size_t i = 0; i < nFrames; ++i) _pFrames[(nWritten + i) & _nMask] = a_pFrames[i];
  Publish(nFrames);
  return nFrames;
}

size_t CAnalyserRing::Read(SAnalyserFrame* a_pFrames, size_t a_nMax) {
  const size_t nRead = _nRead.load(std::memory_order_relaxed);
  const size_t nFrames = std::min(a_nMax, _nWritten.load(std::memory_order_acquire) - nRead);
  for (size_t i = 0; i < nFrames; ++i) a_pFrames[i] = _pFrames[(nRead + i) & _nMask];
  // Released only after the copy, since the producer may reuse these slots as soon as it sees the
  // new count.
  _nRead.store(nRead + nFrames, std::memory_order_release);
  return nFrames;
}

void CAnalyserRing::Keep(size_t a_nKeep) {
  const size_t nWritten = _nWritten.load(std::memory_order_acquire);
  const size_t nRead = _nRead.load(std::memory_order_relaxed);
  // With 100 written, 20 read and 30 to keep, the read count jumps to 70. It never moves
  // backwards, and only the consumer may call this.
  if (nWritten - nRead > a_nKeep) _nRead.store(nWritten - a_nKeep, std::memory_order_release);
}

void CAnalyserTap::Attach(CAnalyserRing* a_pRing) { _pRing.store(a_pRing, std::memory_order_seq_cst); }

void CAnalyserTap::Detach() {
  // The pointer goes first, so that no later block can enter and the wait below can end.
  _pRing.store(nullptr, std::memory_order_seq_cst);
  // A block that found the ring before it went finishes within one block's time.
  while (_nUsers.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
}

// The user count goes up before the ring is read again: a Detach that comes
// after this load either saw the count or made the load find nothing.
CAnalyserRing* CAnalyserTap::_Enter() {
  _nUsers.fetch_add(1, std::memory_order_seq_cst);
  CAnalyserRing* pRing = _pRing.load(std::memory_order_seq_cst);
  // Without a ring the count is given back here, so callers leave only after a non-null result.
  if (!pRing) _Leave();
  return pRing;
}

// The release pairs with the load in Detach: the block's last ring accesses come before the caller
// frees it.
void CAnalyserTap::_Leave() { _nUsers.fetch_sub(1, std::memory_order_release); }

CAnalyserTap::SBlock CAnalyserTap::_Begin(const float* const* a_ppChannels, int a_nChannels, int a_nFrames) {
  CAnalyserRing* pRing = _Enter();
  if (!pRing) return {};
  // The user count stays raised until _End, so every block begun with a ring must be ended or
  // Detach keeps waiting. A full ring gives 0 frames but still sets pRing, so End still lowers the
  // count.
  return {pRing, pRing->InputsWrite(a_ppChannels, a_nChannels, a_nFrames)};
}

void CAnalyserTap::_End(const SBlock& a_rBlock, const float* const* a_ppChannels, int a_nChannels) {
  a_rBlock.pRing->OutputsWrite(a_ppChannels, a_nChannels, a_rBlock.nFrames);
  a_rBlock.pRing->Publish(a_rBlock.nFrames);
  _Leave();
}

void CAnalyserTap::_FramesWrite(const SAnalyserFrame* a_pFrames, size_t a_nFrames) {
  CAnalyserRing* pRing = _Enter();
  if (!pRing) return;
  pRing->FramesWrite(a_pFrames, a_nFrames);
  _Leave();
}

}  // namespace Mavix
