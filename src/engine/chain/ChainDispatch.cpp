// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>

#include "engine/chain/ChainKernel.h"

namespace Mavix::Chain {

namespace {

#if defined(__x86_64__)
constexpr bool k_bX86 = true;
#else
constexpr bool k_bX86 = false;
#endif

// SSE2 belongs to the x86-64 baseline, so it needs no probe; on other targets the vector cases are
// compiled out and end in the default, false.
bool _CpuHas(eKernelPath a_ePath) {
  switch (a_ePath) {
    case eKernelPath::Reference:
      return true;
#if defined(__x86_64__)
    case eKernelPath::Sse2:
      return true;
    case eKernelPath::Avx2:
      return __builtin_cpu_supports("avx2");
    case eKernelPath::Avx512:
      return __builtin_cpu_supports("avx512f");
#endif
    default:
      return false;
  }
}

eKernelPath _Best() {
#if defined(__x86_64__)
  __builtin_cpu_init();  // we may run before the runtime's own initialiser
#endif
  // Widest first, since the first hit wins: a CPU with AVX2 but no AVX-512 gives Avx2.
  for (eKernelPath e : {eKernelPath::Avx512, eKernelPath::Avx2, eKernelPath::Sse2})
    if (_CpuHas(e)) return e;
  return eKernelPath::Reference;
}

// Lies outside eKernelPath, whose values start at 0, so that forcing Reference stays distinct from
// forcing nothing.
constexpr int k_nNotForced = -1;
std::atomic<int> g_nForced{k_nNotForced};
// Chosen when the module loads, so the audio thread never meets a guarded
// first-time initialisation.
const eKernelPath g_eBest = _Best();

}  // namespace

bool PathAvailable(eKernelPath a_ePath) { return (k_bX86 || a_ePath == eKernelPath::Reference) && _CpuHas(a_ePath); }

eKernelPath PathActive() {
  // One load serves both the test and the cast; a second could see -1 after a concurrent
  // PathForceClear and cast it to a path.
  const int nForced = g_nForced.load(std::memory_order_relaxed);
  return nForced == k_nNotForced ? g_eBest : static_cast<eKernelPath>(nForced);
}

void PathForce(eKernelPath a_ePath) {
  // Checked before the store, because PathActive returns a forced value without testing the CPU
  // again.
  g_nForced.store(static_cast<int>(PathAvailable(a_ePath) ? a_ePath : eKernelPath::Reference),
                  std::memory_order_relaxed);
}

void PathForceClear() { g_nForced.store(k_nNotForced, std::memory_order_relaxed); }

const char* PathName(eKernelPath a_ePath) {
  switch (a_ePath) {
    case eKernelPath::Sse2:
      return "sse2";
    case eKernelPath::Avx2:
      return "avx2";
    case eKernelPath::Avx512:
      return "avx512";
    default:
      return "reference";
  }
}

FnGroupRun GroupRunner(eKernelPath a_ePath) {
#if defined(__x86_64__)
  switch (a_ePath) {
    case eKernelPath::Sse2:
      return &GroupRunSse2;
    case eKernelPath::Avx2:
      return &GroupRunAvx2;
    case eKernelPath::Avx512:
      return &GroupRunAvx512;
    default:
      break;
  }
#endif
  (void)a_ePath;
  return nullptr;
}

// Counts sections, not vectors: 5 * 4 / 2 = 10 for AVX2, 9 * 8 / 2 = 36 for AVX-512. The 0 goes
// with GroupRunner's null and must not reach GroupsPlan, which divides by its group maximum.
int GroupSectionsMax(eKernelPath a_ePath) {
#if defined(__x86_64__)
  switch (a_ePath) {
    case eKernelPath::Sse2:
      return GroupSectionsMaxSse2();
    case eKernelPath::Avx2:
      return GroupSectionsMaxAvx2();
    case eKernelPath::Avx512:
      return GroupSectionsMaxAvx512();
    default:
      break;
  }
#endif
  (void)a_ePath;
  return 0;
}

}  // namespace Mavix::Chain
