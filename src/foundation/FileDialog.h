// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include "foundation/Process_linux.h"
#include "foundation/Str.h"

// The open-file dialog is a dialog program of the desktop run in a process of
// its own (zenity, or kdialog on KDE), so that no GUI toolkit is loaded into
// the host. Utils::Files::GetFileOpenDialog (foundation services) waits for
// it; CFileOpenChooser lets a GUI thread go on while it is open.
namespace Mavix::Utils::Files {

// The arguments that show the dialog for these file types ("wav|||aif"; a
// type may be given as "wav", ".wav" or "*.wav"), or none when neither
// program is on PATH.
std::vector<StrA> FileOpenDialogArguments(const StrA& a_rszFilters, bool a_bMultipleSelection);
// The paths the dialog printed, one a line; at most one for a single selection.
StrListA FileOpenDialogPaths(const StrA& a_rszOutput, bool a_bMultipleSelection);

// The dialog without waiting for it: opened, then polled (on each idle of a
// GUI, say) until the user has closed it; ended when its owner goes.
class CFileOpenChooser {
 public:
  // False when there is no dialog program or it could not be started, or the
  // dialog is open already.
  bool Open(const StrA& a_rszFilters, bool a_bMultipleSelection);
  bool IsOpen() const { return _program.Running(); }
  // Once the dialog has closed: the chosen paths, none when the user
  // cancelled. Nothing while it is open, or when none was.
  std::optional<StrListA> Poll();
  // Ends an open dialog; it gives no paths then.
  void Close() { _program.End(); }
  // The dialog's process while it is open.
  pid_t Process() const { return _program.Process(); }

 private:
  CChildProgram _program;
  bool _bMultipleSelection = false;
};

}  // namespace Mavix::Utils::Files
