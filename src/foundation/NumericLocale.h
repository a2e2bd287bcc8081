// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <locale.h>

namespace Mavix {

// Numbers are always written and read with the "C" conventions (a point as the
// decimal separator, no grouping), whatever locale the host process has set:
// a patch written under one locale must read back under any other.
class CScopedNumericLocale {
 public:
  CScopedNumericLocale();
  ~CScopedNumericLocale();
  CScopedNumericLocale(const CScopedNumericLocale&) = delete;
  CScopedNumericLocale& operator=(const CScopedNumericLocale&) = delete;

 private:
  locale_t _hPrevious = nullptr;
};

}  // namespace Mavix
