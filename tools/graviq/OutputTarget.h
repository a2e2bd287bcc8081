// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an output path names, decided before anything is written: a regular
// file (new or existing) is replaced whole through a temporary file beside
// it; a character device, FIFO, socket or standard output is written
// straight into and never replaced. Symbolic links are followed.

#include <sys/types.h>

#include <string>

namespace Graviq {

enum class eOutputKind { kNewFile, kExistingFile, kStream };

struct SOutputTarget {
  eOutputKind eKind = eOutputKind::kNewFile;
  std::string szPath;  // with symbolic links followed; the file to create or replace
  int nStandardDescriptor = -1;  // 1 for "-" and /dev/stdout, 2 for /dev/stderr
  bool bSocket = false;
  mode_t nMode = 0;  // an existing file's permissions, owner and group
  uid_t nOwner = 0;
  gid_t nGroup = 0;
};

// A CToolError for a dangling symbolic link, a block device, or an existing
// file the user may not write (as cp refuses it without --force).
SOutputTarget OutputTargetResolve(std::string const& a_rszTarget);

// Opens a stream target for writing; "-" moves standard output's text to
// standard error so that the audio alone goes down the stream.
int OutputStreamOpen(SOutputTarget const& a_rTarget, std::string const& a_rszName);

}  // namespace Graviq
