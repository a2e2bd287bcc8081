// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define MAVIX_HAS_MXCSR 1
#else
#define MAVIX_HAS_MXCSR 0
#endif

namespace Mavix {

// Runs the audio path in the IEEE default floating-point environment (round to
// nearest, subnormals kept, all exceptions masked), whatever the host has set,
// and gives the host its own control word and flags back on exit. Flushing
// subnormals to zero here would change results: a subnormal input sample
// through a unity gain must come out unchanged, and the filters flush their
// own states exactly where they are meant to.
class CFloatEnvironmentGuard {
 public:
#if MAVIX_HAS_MXCSR
  // Writing the register costs more than reading it, so it is written only
  // where it differs. The status flags are results, not settings: they are
  // left as found on entry (the audio path clears what it reads) and given
  // back on exit with the rest.
  CFloatEnvironmentGuard() : _nSaved(_mm_getcsr()) {
    if ((_nSaved & ~k_nFlags) != k_nIeeeDefault) _mm_setcsr(k_nIeeeDefault);
  }
  ~CFloatEnvironmentGuard() {
    if (_mm_getcsr() != _nSaved) _mm_setcsr(_nSaved);
  }
#else
  CFloatEnvironmentGuard() = default;
#endif
  CFloatEnvironmentGuard(const CFloatEnvironmentGuard&) = delete;
  CFloatEnvironmentGuard& operator=(const CFloatEnvironmentGuard&) = delete;

#if MAVIX_HAS_MXCSR
  static constexpr unsigned k_nIeeeDefault = 0x1F80u;
  static constexpr unsigned k_nFlags = 0x3Fu;

 private:
  unsigned _nSaved;
#endif
};

// The sticky "subnormal operand" flag: cleared before a computation and read
// after it, it tells whether any operation in between saw a subnormal number.
inline void FloatFlagsClear() {
#if MAVIX_HAS_MXCSR
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
#endif
}

inline bool FloatSubnormalSeen() {
#if MAVIX_HAS_MXCSR
  return (_mm_getcsr() & 0x02u) != 0;
#else
  return true;
#endif
}

}  // namespace Mavix
