// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file dialog, shown by a dialog program of the desktop in a process
// of its own (zenity, or kdialog on KDE), so that no GUI toolkit is loaded
// into the host.

#include <cctype>
#include <cstdlib>
#include <vector>

#include "foundation/Assert.h"
#include "foundation/services/Files.h"
#include "foundation/services/Process_linux.h"

namespace Mavix::Utils::Files {

namespace {

struct SFilter {
  StrA szName;      // "wav aif"
  StrA szPatterns;  // "*.wav *.WAV *.aif *.AIF"
};

StrA _UpperCase(StrA a_sz) {
  for (char& c : a_sz) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a_sz;
}

// A type may be given as "wav", ".wav" or "*.wav". Both cases are offered,
// as file types match regardless of case.
SFilter _MakeFilter(const StrListA& a_vszFilters) {
  SFilter filter;
  for (StrA szType : a_vszFilters) {
    if (szType.compare(0, 2, "*.") == 0) szType.erase(0, 2);
    if (szType.compare(0, 1, ".") == 0) szType.erase(0, 1);
    if (!szType) continue;
    filter.szName += (filter.szName ? " " : "") + szType;
    filter.szPatterns += (filter.szPatterns ? " *." : "*.") + szType;
    const StrA szUpper = _UpperCase(szType);
    if (szUpper != szType) filter.szPatterns += " *." + szUpper;
  }
  return filter;
}

bool _IsKdeDesktop() {
  const char* szDesktop = std::getenv("XDG_CURRENT_DESKTOP");
  return szDesktop != nullptr && StrA(szDesktop).find("KDE") != std::string::npos;
}

std::vector<StrA> _ZenityArguments(const SFilter& a_rFilter, bool a_bMultipleSelection) {
  std::vector<StrA> vszArguments = {"zenity", "--file-selection"};
  if (a_bMultipleSelection) {
    vszArguments.push_back("--multiple");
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
  vszArguments.push_back(".");
  if (a_rFilter.szPatterns) vszArguments.push_back(a_rFilter.szPatterns + "|" + a_rFilter.szName);
  return vszArguments;
}

}  // namespace

StrListA GetFileOpenDialog(const StrA& a_rszFilters, bool a_bMultipleSelection) {
  const StrListA vszFilters = _Explode(a_rszFilters, "|||");
  MAVIX_ASSERT(vszFilters);
  const SFilter filter = _MakeFilter(vszFilters);

  const bool bHasZenity = !_FindProgram("zenity").empty();
  const bool bHasKdialog = !_FindProgram("kdialog").empty();
  std::vector<StrA> vszArguments;
  if (bHasKdialog && (_IsKdeDesktop() || !bHasZenity)) {
    vszArguments = _KdialogArguments(filter, a_bMultipleSelection);
  } else if (bHasZenity) {
    vszArguments = _ZenityArguments(filter, a_bMultipleSelection);
  } else {
    return StrListA();
  }

  // Both programs exit with 0 when the user confirms and print one path a line.
  StrA szOutput;
  if (_RunProgram(vszArguments, &szOutput) != 0) return StrListA();
  StrListA vszPaths;
  for (const StrA& szPath : _Explode(szOutput, "\n")) {
    if (szPath) vszPaths.push_back(szPath);
  }
  if (!a_bMultipleSelection && vszPaths.size() > 1) vszPaths.resize(1);
  return vszPaths;
}

}  // namespace Mavix::Utils::Files
