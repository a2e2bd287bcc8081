// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Str.h"

// The two steps of every conversion, shared by the converters in FXP.cpp.
namespace Mavix::FXP {

struct SPatchParam {
  int32_t nTag;
  float fValue;
};
using PatchParamList = std::vector<SPatchParam>;

// The parameter entries of a binary patch record, in record order; empty when
// the record is malformed (too short, other format version, no marker entry)
// or holds no entry.
PatchParamList _ReadFXP(const void* a_pData, unsigned long a_cbSize);

// The converted text; empty when the list is empty or the plug-in ID is 0.
StrA _CreateTXP(const PatchParamList& a_rvParams, const StrA& a_rszAppTitle, const StrA& a_rszAppVersion,
                int a_nVst24UniqueID, const StrA& a_rszPatchName);

}  // namespace Mavix::FXP
