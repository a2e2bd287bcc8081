#pragma once

// An output file that appears whole or not at all: written to a temporary
// file beside the target and renamed onto it at the end. Dropped without
// Commit (an error, an interruption), it removes its temporary file.

#include <string>
#include <vector>

namespace Graviq {

// Refuses (misuse error) a target that is one of the inputs, by resolved path
// or by inode, or a folder, or one in a folder that does not exist.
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
  void Write(void const* a_pData, size_t a_cbSize);
  // Closes the temporary file and renames it onto the target with the
  // permissions a new file gets.
  void Commit();

 private:
  std::string _szTarget;
  std::string _szTemp;
  int _nDescriptor = -1;
  bool _bCommitted = false;
};

// Reads a whole file; a CToolError naming the file when it cannot.
std::vector<unsigned char> FileRead(std::string const& a_rszPath, size_t a_cbLimit);

}  // namespace Graviq
