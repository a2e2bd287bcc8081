// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/NumericLocale.h"

namespace Mavix {

namespace {

// Created once per loaded module and freed when the module goes away.
struct SNumericLocale {
  locale_t hLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ~SNumericLocale() {
    if (hLocale != nullptr) freelocale(hLocale);
  }
};

locale_t _NumericLocale() {
  static const SNumericLocale s_Locale;
  return s_Locale.hLocale;
}

}  // namespace

CScopedNumericLocale::CScopedNumericLocale() {
  const locale_t hLocale = _NumericLocale();
  if (hLocale != nullptr) _hPrevious = uselocale(hLocale);
}

CScopedNumericLocale::~CScopedNumericLocale() {
  if (_hPrevious != nullptr) uselocale(_hPrevious);
}

}  // namespace Mavix
