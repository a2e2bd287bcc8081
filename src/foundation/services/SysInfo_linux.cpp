// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#include "foundation/services/SysInfo.h"
#include "foundation/services/SysInfoInternal.h"

namespace Mavix::Utils::SysInfo {

// Answers the clock, system name and host name queries from Linux system calls and the os-release
// files. An uptime clock of 5 s and 250,000,000 ns gives 5250 here.
uint64_t GetTickCount_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t nNanoseconds =
      static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
  return nNanoseconds / 1'000'000u;
}

StrA GetOS() {
  StrA szOsRelease;
  szOsRelease.FromFile("/etc/os-release");
  // A failed read leaves the text empty, which leads to the second location.
  if (!szOsRelease) szOsRelease.FromFile("/usr/lib/os-release");
  StrA szOS = _OsReleasePrettyName(szOsRelease);
  utsname kernel{};
  if (uname(&kernel) == 0) {
    if (szOS) szOS += ", ";
    szOS += StrA(kernel.sysname) + " " + kernel.release;
  }
  return szOS;
}

StrA GetNetBiosName() {
  char szHost[HOST_NAME_MAX + 1] = {};
  // The last byte is withheld from gethostname, so a cut-off name still ends in zero.
  if (gethostname(szHost, sizeof szHost - 1) != 0) return StrA();
  return StrA(szHost);
}

}  // namespace Mavix::Utils::SysInfo
