// SPDX-License-Identifier: GPL-3.0-or-later
// The state chunks exchanged with the host: a textual patch with one zero
// byte behind it going out; a textual patch or a binary patch record coming in.

#include <cstring>
#include <stdexcept>

#include "patch/FXP.h"
#include "patch/PatchRecord.h"
#include "patch/TXPFormat.h"
#include "product/ProductConstants.h"
#include "shell/VSTDSP.h"

namespace Mavix {

namespace {

// The record's name as UTF-8; empty when it has none or when it holds code
// units that are not characters (the record is then refused as nameless).
StrA _RecordName(const void* a_pRecord, size_t a_cbRecord) {
  try {
    return PatchRecord::NameRead(a_pRecord, a_cbRecord).ToA(eCodePage::UTF8);
  } catch (const std::range_error&) {
    return StrA();
  }
}

}  // namespace

int CVSTDSP::PluginChunkGet(void** a_ppData, bool a_bIsPreset) {
  if (a_ppData == nullptr) return 0;
  const StrA szText = TXPExport(a_bIsPreset);
  delete[] _pChunk;
  _pChunk = nullptr;
  const size_t cbChunk = szText.size() + 1;
  _pChunk = new uint8_t[cbChunk]();
  std::memcpy(_pChunk, szText.c_str(), cbChunk);
  *a_ppData = _pChunk;
  return static_cast<int>(cbChunk);
}

bool CVSTDSP::PluginChunkSet(const void* a_pData, int a_cbSize, bool a_bIsPreset) {
  if (a_pData == nullptr || a_cbSize <= 0) return false;
  const auto* pBytes = static_cast<const char*>(a_pData);
  const auto cbSize = static_cast<size_t>(a_cbSize);

  if (cbSize > TXP::FORMAT_MARKER_SIZE &&
      std::memcmp(pBytes, TXP::FORMAT_MARKER, TXP::FORMAT_MARKER_SIZE) == 0) {
    const void* pZero = std::memchr(pBytes, 0, cbSize);
    const size_t cbText = pZero ? static_cast<size_t>(static_cast<const char*>(pZero) - pBytes) : cbSize;
    return PluginChunkSet_TXP(StrA(pBytes, cbText), a_bIsPreset);
  }

  const StrA szName = _RecordName(a_pData, cbSize);
  if (szName.empty()) return false;
  return PluginChunkSet_TXP(
      FXP::PATCH2TXP(a_pData, cbSize, szName, StrA(APP::TITLE), APP::ID_VST24, StrA(APP::VERSION)),
      a_bIsPreset);
}

}  // namespace Mavix
