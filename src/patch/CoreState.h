// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "foundation/Str.h"
#include "patch/TXPFormat.h"
#include "patch/TXPReader.h"

// The whole state of a format-neutral core as a textual patch, for the host
// formats that hold the core directly. A core is anything that stores and
// loads a parameter's plain value by tag (ParamStore, ParamLoad), as
// CPluginDSP does.
namespace Mavix::TXP {

template <class Core>
StrA CoreStateText(const Core& a_rCore) {
  StrA szPatch = OwnHeaderLines(false);
  szPatch.append(ParamLines([&](int a_nTag) { return a_rCore.ParamLoad(a_nTag, false); }));
  return szPatch;
}

// Stores every parameter line a reading took, in its order.
template <class Core>
void CoreReadingApply(Core& a_rCore, const SPatchReading& a_rReading) {
  for (const SParamLine& rLine : a_rReading.vParams) a_rCore.ParamStore(rLine.nTag, rLine.fValue, false);
}

}  // namespace Mavix::TXP
