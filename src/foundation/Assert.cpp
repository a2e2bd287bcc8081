// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Mavix::Debug {

// Prints the failed check and its place to stderr, then aborts the process, so no code after a
// failed MAVIX_ASSERT runs.
void AssertFailed(const char* a_szFunction, const char* a_szFile, int a_nLine,
                  const char* a_szExpression) {
  std::fprintf(stderr, "Assertion failed in %s (%s:%d): %s\n", a_szFunction, a_szFile, a_nLine,
               a_szExpression);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Mavix::Debug
