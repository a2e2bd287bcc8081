// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/services/Files.h"
#include "foundation/services/SysInfo.h"

namespace Mavix::Utils::Files {

StrA GetTempFile(const StrA& a_rszSubfolder, const StrA& a_rszExtension) {
  StrA szFile = GetDirTemp();
  if (a_rszSubfolder) {
    szFile += a_rszSubfolder + "/";
    // A folder that cannot be made shows when the file is written.
    (void)DirectoryCreate(szFile);
  }
  // "YYYY" is the week-based year: around New Year it may differ from the
  // calendar year. Two calls within one second give the same name.
  szFile += SysInfo::GetDateTime("YYYYMMddHHmmss");
  if (a_rszExtension) szFile += "." + a_rszExtension;
  return szFile;
}

}  // namespace Mavix::Utils::Files
