// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/StateChunk.h"

#include <cstring>
#include <stdexcept>

#include "patch/FXP.h"
#include "patch/PatchRecord.h"
#include "patch/TXPFormat.h"
#include "product/ProductConstants.h"

namespace Mavix::StateChunk {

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

std::optional<StrA> TextOf(const void* a_pData, size_t a_cbSize) {
  const auto* pBytes = static_cast<const char*>(a_pData);
  if (a_cbSize > TXP::FORMAT_MARKER_SIZE && std::memcmp(pBytes, TXP::FORMAT_MARKER, TXP::FORMAT_MARKER_SIZE) == 0) {
    const void* pZero = std::memchr(pBytes, 0, a_cbSize);
    const size_t cbText = pZero ? static_cast<size_t>(static_cast<const char*>(pZero) - pBytes) : a_cbSize;
    return StrA(pBytes, cbText);
  }
  const StrA szName = _RecordName(a_pData, a_cbSize);
  if (szName.empty()) return std::nullopt;
  return FXP::PATCH2TXP(a_pData, a_cbSize, szName, StrA(APP::TITLE), APP::ID_VST24, StrA(APP::VERSION));
}

}  // namespace Mavix::StateChunk
