// SPDX-License-Identifier: GPL-3.0-or-later
// Path arithmetic and version comparison: pure text logic.

#include <algorithm>

#include "foundation/Assert.h"
#include "foundation/services/FilesInternal.h"

namespace Mavix::Utils::Files {

// Cleans and splits path texts, turns absolute paths into relative ones and back, and compares
// version numbers. FilePathRelative makes the "./" form that Relink can later join to a reference
// file's folder. Only Relink looks at what exists; the rest depends on the text alone. Parts named
// ".." are kept as they are, not resolved.
StrA _PathNormalize(const StrA& a_rszPath) {
  const auto isSeparator = [](char a_c) { return a_c == '/' || a_c == '\\'; };
  // Noted before the clean-up, which reduces the leading pair to one "/"; the insert below
  // restores it.
  const bool bNetworkPath =
      a_rszPath.size() >= 2 && isSeparator(a_rszPath[0]) && isSeparator(a_rszPath[1]);
  // Backslashes go first because the next two replacements look only for "/".
  StrA szPath = _ReplaceAll(a_rszPath, "\\", "/", true);
  szPath = _ReplaceAll(szPath, "/./", "/", true);
  szPath = _ReplaceAll(szPath, "//", "/", true);
  if (bNetworkPath) szPath.insert(0, "/");
  return szPath;
}

// "/a/b.wav" gives "/a/", while "/a/b/" already ends in its last separator and stays whole.
StrA _PathFolder(const StrA& a_rszPath) {
  StrA szPath = _PathNormalize(a_rszPath);
  const size_t nLastSeparator = szPath.rfind('/');
  if (nLastSeparator != std::string::npos) szPath.resize(nLastSeparator + 1);
  return szPath;
}

StrA FilePathRelative(const StrA& a_rszFilePath, const StrA& a_rszFilePathRelativeTo) {
  MAVIX_ASSERT(a_rszFilePathRelativeTo);
  const StrA szPath = _PathNormalize(a_rszFilePath);
  const StrA szReference = _PathNormalize(a_rszFilePathRelativeTo);
  if (szPath.empty() || szReference.empty()) return StrA();
  const StrListA vszPath = _Explode(szPath, "/");
  const StrListA vszReference = _Explode(szReference, "/");

  size_t nFirstDifferent = 0;
  while (nFirstDifferent < vszPath.size() && nFirstDifferent < vszReference.size() &&
         vszPath[nFirstDifferent] == vszReference[nFirstDifferent]) {
    ++nFirstDifferent;
  }
  // The path equals the reference or is a leading part of it, so no component is left to name.
  if (nFirstDifferent == vszPath.size()) return StrA();
  // The reference's last component is its file name, never a shared folder:
  // a path that runs on below a reference it fully matches (/a/b/c.wav
  // against /a/b) continues from the reference's folder (./b/c.wav).
  nFirstDifferent = std::min(nFirstDifferent, vszReference.size() - 1);

  StrA szRelative = "./";
  for (size_t n = nFirstDifferent + 1; n < vszReference.size(); ++n) szRelative += "../";
  for (size_t n = nFirstDifferent; n < vszPath.size(); ++n) {
    if (n > nFirstDifferent) szRelative += "/";
    szRelative += vszPath[n];
  }
  return szRelative;
}

bool IsVersion1greater2(const StrA& a_rszVersion1, const StrA& a_rszVersion2) {
  MAVIX_ASSERT(a_rszVersion1);
  MAVIX_ASSERT(a_rszVersion2);
  const StrListA vszVer1 = _Explode(a_rszVersion1, ".");
  const StrListA vszVer2 = _Explode(a_rszVersion2, ".");
  MAVIX_ASSERT(vszVer1);
  MAVIX_ASSERT(vszVer2);
  // Numeric comparison puts 1.10 above 1.9. Further parts of the second version need no look, as
  // non-negative numbers there cannot make the first one greater.
  for (size_t i = 0; i < vszVer1.size(); ++i) {
    const int nPart1 = _ToInt(vszVer1[i]);
    const int nPart2 = i < vszVer2.size() ? _ToInt(vszVer2[i]) : 0;
    if (nPart1 < nPart2) return false;
    if (nPart1 > nPart2) return true;
  }
  return false;
}

StrA Relink(const StrA& a_rszFilePathAbsolute, const StrA& a_rszFilePathRelative,
            const StrA& a_rszPathRelativeTo) {
  MAVIX_ASSERT(a_rszPathRelativeTo);
  // The empty checks come first because IsExists asserts a non-empty path.
  if (!a_rszFilePathAbsolute || !a_rszFilePathRelative || IsExists(a_rszFilePathAbsolute)) {
    return a_rszFilePathAbsolute;
  }
  const StrA szCandidate = _PathFolder(a_rszPathRelativeTo) + "/" + a_rszFilePathRelative;
  // The join leaves doubled separators: "/p/" with "./c.wav" gives "/p//./c.wav", returned as
  // "/p/c.wav".
  if (IsExists(szCandidate)) return _PathNormalize(szCandidate);
  // Neither file was found, so the caller keeps the stored path.
  return a_rszFilePathAbsolute;
}

}  // namespace Mavix::Utils::Files
