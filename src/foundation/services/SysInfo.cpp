// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/services/SysInfo.h"

#include <string_view>

#include "foundation/services/SysInfoInternal.h"

namespace Mavix::Utils::SysInfo {

// Supplies the fixed answers for queries that have nothing to report, and extracts the
// distribution name from an os-release text. _OsReleasePrettyName splits the text into lines and
// passes what follows the key to _UnquoteShellValue.
StrA GetComputer() { return StrA(); }
StrA GetUserName() { return StrA(); }
StrA GetSID() { return StrA(); }
StrA GetHosts() { return StrA(); }
uint64_t GetRamTotal() { return 0; }
uint64_t GetRamAvail() { return 0; }
uint32_t GetSIMD() { return 0; }
StrA GetSIMDString() { return "Undef"; }

namespace {

// One value as a shell would read it: double quotes with backslash escapes,
// single quotes taken literally, or a bare word.
StrA _UnquoteShellValue(std::string_view a_szValue) {
  if (a_szValue.empty()) return StrA();
  if (a_szValue.front() == '\'') {
    a_szValue.remove_prefix(1);
    // Without a closing quote, find gives npos and the rest of the line is taken.
    return StrA(a_szValue.substr(0, a_szValue.find('\'')));
  }
  if (a_szValue.front() != '"') {
    const size_t nEnd = a_szValue.find_last_not_of(" \t\r");
    return StrA(a_szValue.substr(0, nEnd == std::string_view::npos ? 0 : nEnd + 1));
  }
  StrA szValue;
  for (size_t i = 1; i < a_szValue.size() && a_szValue[i] != '"'; ++i) {
    // The escaped character is copied as it is, so \" does not end the value; a backslash that
    // ends the line stays.
    if (a_szValue[i] == '\\' && i + 1 < a_szValue.size()) ++i;
    szValue += a_szValue[i];
  }
  return szValue;
}

}  // namespace

StrA _OsReleasePrettyName(const StrA& a_rszOsRelease) {
  static const StrA s_szKey = "PRETTY_NAME=";
  StrA szPrettyName;
  for (const StrA& szLine : _Explode(a_rszOsRelease, "\n")) {
    const size_t nStart = szLine.find_first_not_of(" \t");
    if (nStart == std::string::npos || szLine.compare(nStart, s_szKey.size(), s_szKey) != 0)
      continue;
    // A later assignment replaces an earlier one, as in a shell, even when its value is empty.
    szPrettyName = _UnquoteShellValue(std::string_view(szLine).substr(nStart + s_szKey.size()));
  }
  return szPrettyName;
}

}  // namespace Mavix::Utils::SysInfo
