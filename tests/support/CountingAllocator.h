// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Replaces the program's global allocation functions with ones that count
// while counting is switched on, so that a test can show a stretch of code
// allocates nothing. Include it in exactly one source file of a test program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace MavixTest {

inline std::atomic<bool> g_bAllocationCounting{false};
inline std::atomic<long> g_nAllocations{0};
// A thread that others are watched beside (a GUI thread next to the audio
// thread) turns counting off for itself.
inline thread_local bool t_bAllocationCountingHere = true;

class CNotCountedHere {
 public:
  CNotCountedHere() { t_bAllocationCountingHere = false; }
  ~CNotCountedHere() { t_bAllocationCountingHere = true; }
};

// Counts the allocations made while it lives.
class CAllocationCounter {
 public:
  CAllocationCounter() {
    g_nAllocations = 0;
    g_bAllocationCounting = true;
  }
  ~CAllocationCounter() { g_bAllocationCounting = false; }
  long Count() const { return g_nAllocations.load(); }
};

}  // namespace MavixTest

// GCC pairs the malloc inside our operator new with the free inside our
// operator delete once both are inlined, and calls them mismatched.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t a_cb) {
  if (MavixTest::g_bAllocationCounting.load(std::memory_order_relaxed) && MavixTest::t_bAllocationCountingHere)
    MavixTest::g_nAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(a_cb ? a_cb : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t a_cb) { return ::operator new(a_cb); }
void operator delete(void* a_p) noexcept { std::free(a_p); }
void operator delete[](void* a_p) noexcept { std::free(a_p); }
void operator delete(void* a_p, std::size_t) noexcept { std::free(a_p); }
void operator delete[](void* a_p, std::size_t) noexcept { std::free(a_p); }
