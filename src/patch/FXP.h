// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "foundation/Str.h"

// FXP preset files (VST 2.4 program files, opaque-chunk kind) and the binary
// patch records they carry, converted into textual patches. A conversion that
// fails gives an empty text, which the textual patch reader refuses.
namespace Mavix::FXP {

// The FXP's chunk read as a binary patch record; the text carries the FXP's
// own plug-in ID.
StrA FXP2TXP(const void* a_pFXP, unsigned long a_cbFXP, const StrA& a_rszFXPName, const StrA& a_rszAppTitle,
             const StrA& a_rszAppVersion);

// A binary patch record on its own, under the plug-in ID given.
StrA PATCH2TXP(const void* a_pFXPChunk, unsigned long a_cbFXPChunk, const StrA& a_rszFXPName,
               const StrA& a_rszAppTitle, int a_PluginID, const StrA& a_rszAppVersion);

// Copies the chunk of an FXP whose plug-in ID is a_nExpectedID into the
// destination, at most a_cbDest bytes; returns the bytes copied, 0 on refusal.
// This form is not told the FXP's length: the caller vouches that the block
// holds the header and the whole chunk.
unsigned long LoadPatchFromFxp(const void* a_pFXP, void* a_pDest, unsigned long a_cbDest, int a_nExpectedID);
// The same for an FXP of a_cbFXP bytes: never reads behind them.
unsigned long LoadPatchFromFxp(const void* a_pFXP, unsigned long a_cbFXP, void* a_pDest,
                               unsigned long a_cbDest, int a_nExpectedID);

// The bytes in front of the chunk: an FXP around n chunk bytes takes
// GetSizeForExport() + n bytes.
unsigned long GetSizeForExport();

// Writes an FXP header and the patch into a block of at least
// GetSizeForExport() + a_cbPatch bytes. The program name field is left as the
// block holds it.
void SavePatchToFxp_depr(void* a_pFXP, const void* a_psPatch, unsigned long a_cbPatch, int a_nPluginID,
                         char* a_szName);

}  // namespace Mavix::FXP
