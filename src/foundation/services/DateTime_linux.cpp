// SPDX-License-Identifier: GPL-3.0-or-later
// Dates through ICU's formatter, which reads the pattern as Unicode date
// patterns do ("YYYY" is the week-based year).

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "foundation/Assert.h"
#include "foundation/services/SysInfo.h"
#include "foundation/services/SysInfoInternal.h"

namespace Mavix::Utils::SysInfo {

StrA _FormatDateTime(const StrA& a_rszFormat, double a_dInstant_ms) {
  MAVIX_ASSERT(a_rszFormat);
  UErrorCode eStatus = U_ZERO_ERROR;
  // The default locale and time zone are ICU's view of the user's settings
  // (LANG / LC_*, TZ and the system zone).
  const icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(a_rszFormat),
                                        icu::Locale::getDefault(), eStatus);
  if (U_FAILURE(eStatus)) return StrA();
  icu::UnicodeString szFormatted;
  formatter.format(a_dInstant_ms, szFormatted);
  std::string szResult;
  szFormatted.toUTF8String(szResult);
  return StrA(std::move(szResult));
}

StrA GetDateTime(const StrA& a_rszFormat) {
  MAVIX_ASSERT(a_rszFormat);
  return _FormatDateTime(a_rszFormat, icu::Calendar::getNow());
}

}  // namespace Mavix::Utils::SysInfo
