// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/FileDialog.h"

#include <cctype>
#include <cstdlib>

#include "foundation/Assert.h"

namespace Mavix::Utils::Files {

namespace {

// Turns a list of file types into the command line of zenity or kdialog, and the program's output
// back into paths. The types are first gathered into one filter, which each argument builder then
// writes in its own program's syntax. An empty argument list means that neither program was found,
// and Open then returns false. Open also keeps the selection mode, since Poll needs it to read the
// output.
struct SFilter {
  StrA szName;      // "wav aif"
  StrA szPatterns;  // "*.wav *.WAV *.aif *.AIF"
};

StrA _UpperCase(StrA a_sz) {
  for (char& c : a_sz) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a_sz;
}

// Both cases are offered, as file types match regardless of case.
SFilter _MakeFilter(const StrListA& a_vszFilters) {
  SFilter filter;
  for (StrA szType : a_vszFilters) {
    // "*." is tried before ".", so "*.wav", ".wav" and "wav" all end as "wav"; a type with nothing
    // left is skipped.
    if (szType.compare(0, 2, "*.") == 0) szType.erase(0, 2);
    if (szType.compare(0, 1, ".") == 0) szType.erase(0, 1);
    if (!szType) continue;
    filter.szName += (filter.szName ? " " : "") + szType;
    filter.szPatterns += (filter.szPatterns ? " *." : "*.") + szType;
    const StrA szUpper = _UpperCase(szType);
    // "wav" gives "*.wav *.WAV", while "WAV" equals its upper case and is listed once.
    if (szUpper != szType) filter.szPatterns += " *." + szUpper;
  }
  return filter;
}

bool _IsKdeDesktop() {
  const char* szDesktop = std::getenv("XDG_CURRENT_DESKTOP");
  // The variable may hold several names separated by colons, so it is searched rather than
  // compared.
  return szDesktop != nullptr && StrA(szDesktop).find("KDE") != std::string::npos;
}

std::vector<StrA> _ZenityArguments(const SFilter& a_rFilter, bool a_bMultipleSelection) {
  std::vector<StrA> vszArguments = {"zenity", "--file-selection"};
  if (a_bMultipleSelection) {
    vszArguments.push_back("--multiple");
    // Makes zenity print one path a line, as FileOpenDialogPaths expects; its default separator is
    // "|".
    vszArguments.push_back("--separator=\n");
  }
  if (a_rFilter.szPatterns)
    vszArguments.push_back("--file-filter=" + a_rFilter.szName + " | " + a_rFilter.szPatterns);
  return vszArguments;
}

std::vector<StrA> _KdialogArguments(const SFilter& a_rFilter, bool a_bMultipleSelection) {
  std::vector<StrA> vszArguments = {"kdialog"};
  if (a_bMultipleSelection) {
    vszArguments.push_back("--multiple");
    vszArguments.push_back("--separate-output");
  }
  vszArguments.push_back("--getopenfilename");
  // The start folder comes before the filter, as kdialog takes these arguments by position.
  vszArguments.push_back(".");
  // kdialog wants the patterns first and the name after the bar, the reverse of zenity's order.
  if (a_rFilter.szPatterns) vszArguments.push_back(a_rFilter.szPatterns + "|" + a_rFilter.szName);
  return vszArguments;
}

}  // namespace

std::vector<StrA> FileOpenDialogArguments(const StrA& a_rszFilters, bool a_bMultipleSelection) {
  const StrListA vszFilters = _Explode(a_rszFilters, "|||");
  MAVIX_ASSERT(vszFilters);
  const SFilter filter = _MakeFilter(vszFilters);

  const bool bHasZenity = !_FindProgram("zenity").empty();
  const bool bHasKdialog = !_FindProgram("kdialog").empty();
  // kdialog wins on KDE or when it is the only one; zenity serves the other desktops, and KDE too
  // when kdialog is absent.
  if (bHasKdialog && (_IsKdeDesktop() || !bHasZenity)) return _KdialogArguments(filter, a_bMultipleSelection);
  if (bHasZenity) return _ZenityArguments(filter, a_bMultipleSelection);
  return {};
}

StrListA FileOpenDialogPaths(const StrA& a_rszOutput, bool a_bMultipleSelection) {
  StrListA vszPaths;
  for (const StrA& szPath : _Explode(a_rszOutput, "\n")) {
    // Drops the empty pieces, such as the one after a final newline.
    if (szPath) vszPaths.push_back(szPath);
  }
  if (!a_bMultipleSelection && vszPaths.size() > 1) vszPaths.resize(1);
  return vszPaths;
}

bool CFileOpenChooser::Open(const StrA& a_rszFilters, bool a_bMultipleSelection) {
  // Checked first, so that a second call can't change the selection mode of the dialog still open.
  if (IsOpen()) return false;
  const std::vector<StrA> vszArguments = FileOpenDialogArguments(a_rszFilters, a_bMultipleSelection);
  if (vszArguments.empty()) return false;
  _bMultipleSelection = a_bMultipleSelection;
  return _program.Start(vszArguments);
}

// Both programs exit with 0 when the user confirms and print one path a line.
std::optional<StrListA> CFileOpenChooser::Poll() {
  if (!_program.Poll()) return std::nullopt;
  // Any other exit status counts as a cancel: an empty list, distinct from the nullopt that means
  // no result yet.
  if (_program.ExitStatus() != 0) return StrListA();
  return FileOpenDialogPaths(_program.Output(), _bMultipleSelection);
}

}  // namespace Mavix::Utils::Files
