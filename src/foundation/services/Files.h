// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "foundation/Str.h"

// Data access by kind of location, path arithmetic, versions, folders,
// launching and the open-file dialog. A location text beginning with "http"
// is a web address, with "HKEY_" a registry value, with "clipboard:" the
// clipboard; anything else is a file path.
namespace Mavix::Utils::Files {

// Optional companion of Read and Write; only web reads use it.
struct AUX {
  StrA szPostData;           // in: POST body when not empty, else the request is a GET
  uint32_t nHttpStatus = 0;  // out: status of the HTTP response, when one came
};

// The data followed by two zero bytes that the size does not count, allocated
// with new[] and owned by the caller; null when there is no data (the size is
// then left untouched).
uint8_t* Read(const StrA& a_rszPath, uint64_t* a_pcbSize = nullptr, AUX* a_pAUX = nullptr);
// a_cbSize on success, 0 when nothing was written.
uint64_t Write(const StrA& a_rszPath, const void* a_pData, uint64_t a_cbSize,
               AUX* a_pAUX = nullptr);
bool Delete(const StrA& a_rszPath);
// True for an existing file or directory.
bool IsExists(const StrA& a_rszPath);

// The path relative to the folder of the reference file ("./..." form), or an
// empty text when there is none.
StrA FilePathRelative(const StrA& a_rszFilePath, const StrA& a_rszFilePathRelativeTo);
// Dotted versions compared part by part as numbers; a missing part counts as 0.
bool IsVersion1greater2(const StrA& a_rszVersion1, const StrA& a_rszVersion2);
// The stored absolute path, or the relative one resolved against the
// reference file's folder when only that one exists.
StrA Relink(const StrA& a_rszFilePathAbsolute, const StrA& a_rszFilePathRelative,
            const StrA& a_rszPathRelativeTo);

// File types separated by "|||" (for example "wav|||aif"); the chosen paths,
// empty when the user cancels or no dialog program is available.
StrListA GetFileOpenDialog(const StrA& a_rszFilters, bool a_bMultipleSelection);

// Without a trailing "/"; empty when the folder cannot be named.
StrA GetDirDesktop();
StrA GetDirMusic();
StrA GetDirDocuments();
// Always ends with "/".
StrA GetDirTemp();
// Temporary folder [+ subfolder "/", created] + "YYYYMMddHHmmss" [+ "." + extension].
// The file itself is not created.
StrA GetTempFile(const StrA& a_rszSubfolder, const StrA& a_rszExtension);

// True when the folder exists afterwards; missing parents are created.
bool DirectoryCreate(const StrA& a_rszPath);
// Opens the file with its default application; true when that started fine.
bool Execute(const StrA& a_rszFilePath);
// Kept for its callers; it has no effect.
void DirectoryClearRecursive(const StrA& a_rszDirectory);
// The full path of the running executable.
StrA FilePathToThisModule();

}  // namespace Mavix::Utils::Files
