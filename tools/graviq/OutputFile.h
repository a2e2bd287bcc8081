// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An output file that appears whole or not at all: written to a temporary
// file beside the target and renamed onto it at the end. Dropped without
// Commit (an error, an interruption), it removes its temporary file. A
// character device, FIFO, socket or standard output is written straight
// into instead (OutputTarget.h).

#include <string>
#include <vector>

#include "OutputTarget.h"

namespace Graviq {

// Refuses (misuse error) a target that is one of the inputs, by resolved path
// or by inode, or a folder, or one in a folder that does not exist, and
// whatever OutputTargetResolve refuses.
void OutputCheck(std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs);

class COutputFile {
 public:
  COutputFile(std::string const& a_rszTarget, std::vector<std::string> const& a_rvszInputs);
  ~COutputFile();
  COutputFile(COutputFile const&) = delete;
  COutputFile& operator=(COutputFile const&) = delete;

  int Descriptor() const { return _nDescriptor; }
  std::string const& TempPath() const { return _szTemp; }
  std::string const& Target() const { return _szTarget; }
  bool IsStream() const { return _resolved.eKind == eOutputKind::kStream; }
  void Write(void const* a_pData, size_t a_cbSize);
  // Flushes the temporary file to the disk and renames it onto the target,
  // with the permissions (and, where allowed, the owner) of the file it
  // replaces, else those a new file gets. A stream is only closed.
  void Commit();

 private:
  void _Close();

  std::string _szTarget;
  SOutputTarget _resolved;
  std::string _szTemp;
  int _nTempSlot = -1;
  int _nDescriptor = -1;
  bool _bCommitted = false;
};

// Reads a whole file; a CToolError naming the file when it cannot.
std::vector<unsigned char> FileRead(std::string const& a_rszPath, size_t a_cbLimit);

}  // namespace Graviq
