// SPDX-License-Identifier: GPL-3.0-or-later
#include "PatchCoverage.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "OutputFile.h"
#include "ParamModel.h"
#include "PluginHost.h"
#include "StateFiles.h"
#include "ToolError.h"
#include "patch/TXPFormat.h"
#include "patch/TXPReader.h"

namespace Graviq {

namespace {

// As the plug-in's set-chunk takes a state: a textual patch is longer than
// its format line.
bool _IsTextual(std::string_view a_szText) {
  return a_szText.size() > Mavix::TXP::FORMAT_MARKER_SIZE &&
         a_szText.substr(0, Mavix::TXP::FORMAT_MARKER_SIZE) == Mavix::TXP::FORMAT_MARKER;
}

// Tag -> whether its last line carried a readable value, in the order first seen.
struct SLines {
  std::vector<int> vnTags;
  std::map<int, bool> mReadable;
};

// The plug-in's reader, on the text the set-chunk hands it: the chunk up to
// its first zero byte. The plug-in ID is not looked at: graviq hosts others.
SLines _ParamLines(std::string_view a_szText) {
  a_szText = a_szText.substr(0, a_szText.find('\0'));
  SLines lines;
  const Mavix::TXP::SPatchReading reading =
      Mavix::TXP::PatchRead(Mavix::StrA(a_szText), Mavix::TXP::eStrictness::Lenient);
  for (const Mavix::TXP::SParamLine& rLine : reading.vParams) {
    if (!lines.mReadable.count(rLine.nTag)) lines.vnTags.push_back(rLine.nTag);
    lines.mReadable[rLine.nTag] = rLine.bReadable;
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
