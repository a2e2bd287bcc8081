// SPDX-License-Identifier: GPL-3.0-or-later
// Reading of the XDG user-dirs.dirs file, whose lines look like
//   XDG_MUSIC_DIR="$HOME/Music"
// with either "$HOME/..." or an absolute path between double quotes.

#include "foundation/services/FilesInternal.h"

namespace Mavix::Utils::Files {

namespace {

bool _SkipBlanks(const StrA& a_rszLine, size_t& a_rnPos) {
  while (a_rnPos < a_rszLine.size() && (a_rszLine[a_rnPos] == ' ' || a_rszLine[a_rnPos] == '\t')) {
    ++a_rnPos;
  }
  return a_rnPos < a_rszLine.size();
}

// The double-quoted value that starts at a_nPos, with backslash escapes
// resolved; false when the closing quote is missing.
bool _ReadQuoted(const StrA& a_rszLine, size_t a_nPos, StrA& a_rszValue) {
  if (a_nPos >= a_rszLine.size() || a_rszLine[a_nPos] != '"') return false;
  for (size_t i = a_nPos + 1; i < a_rszLine.size(); ++i) {
    if (a_rszLine[i] == '"') return true;
    if (a_rszLine[i] == '\\' && i + 1 < a_rszLine.size()) ++i;
    a_rszValue += a_rszLine[i];
  }
  return false;
}

StrA _ValueOfLine(const StrA& a_rszLine, const StrA& a_rszKey, const StrA& a_rszHome) {
  size_t nPos = 0;
  if (!_SkipBlanks(a_rszLine, nPos) || a_rszLine.compare(nPos, a_rszKey.size(), a_rszKey) != 0) {
    return StrA();
  }
  nPos += a_rszKey.size();
  if (!_SkipBlanks(a_rszLine, nPos) || a_rszLine[nPos] != '=') return StrA();
  ++nPos;
  StrA szValue;
  if (!_SkipBlanks(a_rszLine, nPos) || !_ReadQuoted(a_rszLine, nPos, szValue)) return StrA();

  static const StrA s_szHome = "$HOME";
  if (szValue.compare(0, s_szHome.size(), s_szHome) == 0) {
    const StrA szRest = szValue.substr(s_szHome.size());
    if (!szRest.empty() && szRest[0] != '/') return StrA();
    if (a_rszHome.empty()) return StrA();
    szValue = a_rszHome + szRest;
  } else if (szValue.empty() || szValue[0] != '/') {
    return StrA();
  }
  while (szValue.size() > 1 && szValue.back() == '/') szValue.pop_back();
  return szValue;
}

}  // namespace

StrA _UserDirFromConfig(const StrA& a_rszConfig, const StrA& a_rszKey, const StrA& a_rszHome) {
  StrA szFolder;
  for (const StrA& szLine : _Explode(a_rszConfig, "\n")) {
    const StrA szValue = _ValueOfLine(szLine, a_rszKey, a_rszHome);
    if (szValue) szFolder = szValue;
  }
  return szFolder;
}

}  // namespace Mavix::Utils::Files
