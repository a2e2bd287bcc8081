// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file dialog, waited for.

#include "foundation/FileDialog.h"
#include "foundation/Process_linux.h"
#include "foundation/services/Files.h"

namespace Mavix::Utils::Files {

StrListA GetFileOpenDialog(const StrA& a_rszFilters, bool a_bMultipleSelection) {
  const std::vector<StrA> vszArguments = FileOpenDialogArguments(a_rszFilters, a_bMultipleSelection);
  if (vszArguments.empty()) return StrListA();
  // Both programs exit with 0 when the user confirms.
  StrA szOutput;
  if (_RunProgram(vszArguments, &szOutput) != 0) return StrListA();
  return FileOpenDialogPaths(szOutput, a_bMultipleSelection);
}

}  // namespace Mavix::Utils::Files
