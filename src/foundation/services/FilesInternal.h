// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Operations shared between the file-access units and reached by the tests;
// not for use elsewhere.

#include <cstdint>

#include "foundation/services/Files.h"

namespace Mavix::Utils::Files {

// True when a_rszPath begins with the whole of a_rszProtocol (byte for byte).
bool _IsProtocol(const StrA& a_rszPath, const StrA& a_rszProtocol);

// Backslashes to "/", "/./" and runs of "/" collapsed; a leading "//" kept.
StrA _PathNormalize(const StrA& a_rszPath);
// The cleaned path up to and including its last "/".
StrA _PathFolder(const StrA& a_rszPath);

// A buffer of a_cbData bytes plus two zero bytes, or null when memory is short.
uint8_t* _NewDataBuffer(const void* a_pData, uint64_t a_cbData);

uint8_t* _ReadDataFromHttp(const StrA& a_rszPath, uint64_t* a_pcbSize, AUX* a_pAUX);
bool _IsExistsFile(const StrA& a_rszPath);

}  // namespace Mavix::Utils::Files

namespace Mavix::Utils::Files {

// The folder that a user-dirs.dirs text gives for a_rszKey (for example
// "XDG_MUSIC_DIR"), with "$HOME" replaced by a_rszHome and without a trailing
// "/"; empty when the text does not name it. The last valid line wins.
StrA _UserDirFromConfig(const StrA& a_rszConfig, const StrA& a_rszKey, const StrA& a_rszHome);

}  // namespace Mavix::Utils::Files
