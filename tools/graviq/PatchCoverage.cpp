// SPDX-License-Identifier: GPL-3.0-or-later
#include "PatchCoverage.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

#include "OutputFile.h"
#include "ParamModel.h"
#include "PluginHost.h"
#include "StateFiles.h"
#include "ToolError.h"

namespace Graviq {

namespace {

constexpr std::string_view kTextualMarker = "<patch_format>textual</patch_format>";

// The stretch between a_szAfter and a_szEnd, found after the first
// a_szBegin; empty when any of the three is missing.
std::string_view _Between(std::string_view a_szText, std::string_view a_szBegin, std::string_view a_szAfter,
                          std::string_view a_szEnd) {
  size_t nAt = a_szText.find(a_szBegin);
  if (nAt == std::string_view::npos) return {};
  nAt = a_szText.find(a_szAfter, nAt + a_szBegin.size());
  if (nAt == std::string_view::npos) return {};
  const size_t nStart = nAt + a_szAfter.size();
  const size_t nEnd = a_szText.find(a_szEnd, nStart);
  if (nEnd == std::string_view::npos) return {};
  return a_szText.substr(nStart, nEnd - nStart);
}

// Leading blanks, a sign, digits up to the first other character; 0 when
// there are none or the number leaves the 32-bit range.
long _TagNumber(std::string_view a_szText) {
  const std::string szText(a_szText);
  errno = 0;
  char* pEnd = nullptr;
  const long long nValue = std::strtoll(szText.c_str(), &pEnd, 10);
  if (pEnd == szText.c_str() || errno == ERANGE || nValue < INT_MIN || nValue > INT_MAX) return 0;
  return static_cast<long>(nValue);
}

bool _ValueReadable(std::string_view a_szText) {
  const std::string szText(a_szText);
  char* pEnd = nullptr;
  const double fValue = std::strtod(szText.c_str(), &pEnd);
  return pEnd != szText.c_str() && std::isfinite(fValue) && std::fabs(fValue) <= 3.4e38;
}

bool _IsTextual(std::string_view a_szText) {
  return a_szText.size() > kTextualMarker.size() && a_szText.substr(0, kTextualMarker.size()) == kTextualMarker;
}

// Tag -> whether its last line carried a readable value, in the order first seen.
struct SLines {
  std::vector<long> vnTags;
  std::map<long, bool> mReadable;
};

SLines _ParamLines(std::string_view a_szText) {
  a_szText = a_szText.substr(0, a_szText.find('\0'));
  SLines lines;
  size_t nStart = 0;
  for (;;) {
    const size_t nEnd = a_szText.find("\r\n", nStart);
    const std::string_view szPiece = a_szText.substr(nStart, nEnd == std::string_view::npos ? nEnd : nEnd - nStart);
    const std::string_view szTag = _Between(szPiece, "tag=", "\"", "\"");
    if (!szTag.empty()) {
      const long nTag = _TagNumber(szTag);
      if (nTag >= 0) {
        if (!lines.mReadable.count(nTag)) lines.vnTags.push_back(nTag);
        lines.mReadable[nTag] = _ValueReadable(_Between(szPiece, "<param ", ">", "</"));
      }
    }
    if (nEnd == std::string_view::npos) break;
    nStart = nEnd + 2;
  }
  return lines;
}

}  // namespace

SPatchCoverage PatchCoverageOf(CPluginInstance& a_rPlugin, std::vector<unsigned char> const& a_rvFile) {
  const std::string_view szFile(reinterpret_cast<char const*>(a_rvFile.data()), a_rvFile.size());
  if (!_IsTextual(szFile) || !a_rPlugin.KeepsChunks()) return {};
  const std::vector<unsigned char> vOwn = a_rPlugin.ChunkGet(false);
  const std::string_view szOwn(reinterpret_cast<char const*>(vOwn.data()), vOwn.size());
  const SLines own = _ParamLines(szOwn);
  if (!_IsTextual(szOwn) || static_cast<int>(own.vnTags.size()) != a_rPlugin.ParamCount()) return {};

  const SLines file = _ParamLines(szFile);
  SPatchCoverage coverage;
  coverage.nParams = a_rPlugin.ParamCount();
  for (int nIndex = 0; nIndex < coverage.nParams; ++nIndex) {
    const auto itLine = file.mReadable.find(own.vnTags[static_cast<size_t>(nIndex)]);
    if (itLine == file.mReadable.end())
      coverage.vszUnset.push_back(TextTrimmed(a_rPlugin.ParamName(nIndex)));
    else if (!itLine->second)
      coverage.vszUnreadable.push_back(TextTrimmed(a_rPlugin.ParamName(nIndex)));
  }
  return coverage;
}

void PatchCoverageCheck(CPluginInstance& a_rPlugin, std::string const& a_rszPath, bool a_bStrict) {
  const SPatchCoverage coverage = PatchCoverageOf(a_rPlugin, FileRead(a_rszPath, kPatchFileLimit));
  std::string szMessage;
  if (!coverage.vszUnset.empty())
    szMessage = a_rszPath + " leaves " + std::to_string(coverage.vszUnset.size()) + " of the " +
                std::to_string(coverage.nParams) + " parameters unset (they keep their values): " +
                TextJoined(coverage.vszUnset);
  if (!coverage.vszUnreadable.empty())
    szMessage += (szMessage.empty() ? a_rszPath + " has" : std::string("; it has")) + " no readable value for " +
                 TextJoined(coverage.vszUnreadable) + " (the plug-in sets 0)";
  if (szMessage.empty()) return;
  if (a_bStrict) throw CToolError(szMessage + " (--strict)");
  std::fprintf(stderr, "graviq: warning: %s\n", szMessage.c_str());
}

}  // namespace Graviq
