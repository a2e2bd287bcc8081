// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/PatchRecord.h"

#include "patch/ByteOrder.h"

namespace Mavix::PatchRecord {

StrW NameRead(const void* a_pRecord, size_t a_cbRecord) {
  const auto* pBytes = static_cast<const uint8_t*>(a_pRecord);
  StrW szName;
  for (size_t i = 0; i < NAME_UNITS; ++i) {
    const size_t nOffset = OFFSET_NAME + 4 * i;
    // A unit cut off by the record's end is dropped: in 10 bytes the unit at 4 is read, while the
    // one at 8 would need 12.
    if (nOffset + 4 > a_cbRecord) break;
    const uint32_t nUnit = ByteOrder::ReadLE32(pBytes + nOffset);
    if (nUnit == 0) break;
    szName.push_back(static_cast<wchar_t>(nUnit));
  }
  return szName;
}

}  // namespace Mavix::PatchRecord
