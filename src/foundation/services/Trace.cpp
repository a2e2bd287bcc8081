// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/services/Trace.h"

#include <cstdint>
#include <memory>

#include "foundation/services/Files.h"
#include "product/ProductConstants.h"

namespace Mavix::Debug {

namespace {

// Keeps a nesting depth across calls and stores each line by reading the whole trace file,
// appending and writing it back, so the cost grows with the file.
int32_t s_nTraceDepth = 0;

StrA _TraceFilePath() {
  const StrA szMusic = Utils::Files::GetDirMusic();
  if (!szMusic) return StrA();
  return szMusic + "/" + APP::VENDOR + "/" + APP::TITLE + "/" + APP::TITLE + " trace.txt";
}

}  // namespace

void Trace(const StrA& a_rszText, bool a_bNewFile) {
  if (a_rszText.compare(0, 1, "-") == 0) ++s_nTraceDepth;
  // "-a", "b", "+a" from depth 0 all get one bar, since "-" counts before this line and "+" after
  // it. A negative depth gives no bars instead of a huge size.
  StrA szLine(static_cast<size_t>(s_nTraceDepth > 0 ? s_nTraceDepth : 0), '|');
  szLine += a_rszText + "\r\n";
  if (a_rszText.compare(0, 1, "+") == 0) --s_nTraceDepth;

  // Without a Music folder the line has nowhere to go.
  const StrA szFile = _TraceFilePath();
  if (!szFile) return;
  StrA szContent;
  if (a_bNewFile) {
    (void)Utils::Files::Delete(szFile);
  } else {
    const std::unique_ptr<uint8_t[]> pData(Utils::Files::Read(szFile));
    if (pData) szContent = reinterpret_cast<const char*>(pData.get());
  }
  szContent += szLine;
  (void)Utils::Files::Write(szFile, szContent.data(), szContent.size());
}

}  // namespace Mavix::Debug
