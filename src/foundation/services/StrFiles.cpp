// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving of the string classes through Utils::Files.

#include <memory>

#include "foundation/Assert.h"
#include "foundation/services/Files.h"
#include "foundation/Str.h"

namespace Mavix {

namespace {

// The text up to the first zero byte; the two zero bytes behind every read
// buffer make it a terminated text. False when no data came.
bool _ReadText(const StrA& a_rszFilePath, StrA& a_rszText) {
  const std::unique_ptr<uint8_t[]> pData(Utils::Files::Read(a_rszFilePath));
  if (!pData) return false;
  a_rszText.assign(reinterpret_cast<const char*>(pData.get()));
  return true;
}

}  // namespace

StrA& StrA::FromFile(const StrA& a_rszFilePath) {
  MAVIX_ASSERT(a_rszFilePath);
  _ReadText(a_rszFilePath, *this);
  return *this;
}

bool StrA::ToFile(const StrA& a_rszFilePath) const {
  MAVIX_ASSERT(a_rszFilePath);
  // Write refuses a size of 0, so an empty string has nothing to save.
  if (empty()) return false;
  return Utils::Files::Write(a_rszFilePath, data(), size()) != 0;
}

StrW& StrW::FromFile(const StrA& a_rszFilePath, eCodePage a_eCodePage) {
  MAVIX_ASSERT(a_rszFilePath);
  StrA szText;
  if (_ReadText(a_rszFilePath, szText)) *this = szText.ToW(a_eCodePage);
  return *this;
}

bool StrW::ToFile(const StrA& a_rszFilePath, eCodePage a_eCodePage) const {
  MAVIX_ASSERT(a_rszFilePath);
  return ToA(a_eCodePage).ToFile(a_rszFilePath);
}

}  // namespace Mavix
