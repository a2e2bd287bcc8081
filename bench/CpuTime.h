// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>

namespace MavixBench {

// The calling thread's CPU time in seconds: what the benchmarks divide audio
// time by, so that another process on the machine does not count.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace MavixBench
