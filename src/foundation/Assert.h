// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Checks that stay active in release builds. They mark caller errors only:
// nothing a host, a file or a chunk supplies may ever reach one.

namespace Mavix::Debug {
[[noreturn]] void AssertFailed(const char* a_szFunction, const char* a_szFile, int a_nLine,
                               const char* a_szExpression);
}

#define MAVIX_ASSERT(expr)                                                                    \
  do {                                                                                        \
    if (!(expr)) ::Mavix::Debug::AssertFailed(__func__, __FILE__, __LINE__, #expr);            \
  } while (false)

// Stops with a text of the caller's choosing in place of the expression.
#define MAVIX_ASSERT_TEXT(expr, text)                                                         \
  do {                                                                                        \
    if (!(expr)) ::Mavix::Debug::AssertFailed(__func__, __FILE__, __LINE__, text);             \
  } while (false)
