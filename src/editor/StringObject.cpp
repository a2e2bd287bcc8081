// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/StringObject.h"

#include <stdexcept>

namespace Mavix {

std::optional<StrA> ToStringObject(const StrA& a_rszText) {
  try {
    (void)a_rszText.ToW(eCodePage::UTF8);  // strict: throws on anything that is not UTF-8
  } catch (const std::range_error&) {
    return std::nullopt;
  }
  return a_rszText;
}

}  // namespace Mavix
