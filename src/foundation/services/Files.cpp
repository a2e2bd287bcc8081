// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/Assert.h"
#include "foundation/services/FilesInternal.h"

namespace Mavix::Utils::Files {

namespace {

const StrA s_szProtocolHttp = "http";
const StrA s_szProtocolRegistry = "HKEY_";
const StrA s_szProtocolClipboard = "clipboard:";

// There is no registry and no clipboard here: those kinds are recognised and
// hold nothing.
uint8_t* _ReadDataFromRegistry(const StrA&, uint64_t*) { return nullptr; }
uint8_t* _ReadDataFromClipboard(const StrA&, uint64_t*) { return nullptr; }
// A web address can be read but not written; 0 is how Write reports failure.
uint64_t _WriteDataToHttp(const StrA&, const void*, uint64_t) { return 0; }
uint64_t _WriteDataToRegistry(const StrA&, const void*, uint64_t) { return 0; }
uint64_t _WriteDataToClipboard(const StrA&, const void*, uint64_t) { return 0; }
bool _IsExistsRegistryValue(const StrA&) { return false; }
bool _DeleteValueFromRegistry(const StrA&) { return false; }

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct SFileCloser {
  void operator()(std::FILE* a_pFile) const { std::fclose(a_pFile); }
};
using FilePtr = std::unique_ptr<std::FILE, SFileCloser>;

// Only regular files are read: seeking to the end of a directory or a device
// gives no meaningful length.
uint8_t* _ReadDataFromFileSystem(const StrA& a_rszPath, uint64_t* a_pcbSize) {
  const FilePtr pFile(std::fopen(a_rszPath.c_str(), "rb"));
  if (!pFile) return nullptr;
  struct stat fileStatus {};
  // The open descriptor is examined rather than the path, so the answer concerns the very file
  // that is read below.
  if (fstat(fileno(pFile.get()), &fileStatus) != 0 || !S_ISREG(fileStatus.st_mode)) return nullptr;
  if (std::fseek(pFile.get(), 0, SEEK_END) != 0) return nullptr;
  const long nLength = std::ftell(pFile.get());
  // An empty file counts as no data, just like a failed ftell (-1): the result is null and the
  // caller's size stays untouched.
  if (nLength <= 0) return nullptr;
  const auto cbLength = static_cast<uint64_t>(nLength);
  // Two extra bytes hold the closing zeros: a 5-byte file gets 7 bytes, with zeros at indexes 5
  // and 6.
  std::unique_ptr<uint8_t[]> pBuffer(new (std::nothrow) uint8_t[cbLength + 2]);
  if (!pBuffer) return nullptr;
  pBuffer[cbLength] = 0;
  pBuffer[cbLength + 1] = 0;
  if (std::fseek(pFile.get(), 0, SEEK_SET) != 0) return nullptr;
  // A file that shrank since it was measured fails here; the size is stored only once all bytes
  // are in.
  if (std::fread(pBuffer.get(), 1, cbLength, pFile.get()) != cbLength) return nullptr;
  if (a_pcbSize != nullptr) *a_pcbSize = cbLength;
  return pBuffer.release();
}

// Opening with "wb" empties an existing file first, so its old content does not outlive a failed
// write.
uint64_t _WriteDataToFileSystem(const StrA& a_rszPath, const void* a_pData, uint64_t a_cbSize) {
  std::FILE* pFile = std::fopen(a_rszPath.c_str(), "wb");
  if (pFile == nullptr) return 0;
  const bool bWritten = std::fwrite(a_pData, 1, a_cbSize, pFile) == a_cbSize;
  // Closing flushes; a full disk may only show here.
  const bool bClosed = std::fclose(pFile) == 0;
  return bWritten && bClosed ? a_cbSize : 0;
}

}  // namespace

bool _IsProtocol(const StrA& a_rszPath, const StrA& a_rszProtocol) {
  MAVIX_ASSERT(a_rszPath && a_rszProtocol);
  return a_rszPath.size() >= a_rszProtocol.size() &&
         a_rszPath.compare(0, a_rszProtocol.size(), a_rszProtocol) == 0;
}

uint8_t* _NewDataBuffer(const void* a_pData, uint64_t a_cbData) {
  auto* pBuffer = new (std::nothrow) uint8_t[a_cbData + 2];
  if (pBuffer == nullptr) return nullptr;
  // memcpy must not be given a null pointer even for zero bytes. Empty data still yields a buffer
  // of two zeros, so null means only that memory ran out.
  if (a_cbData != 0) std::memcpy(pBuffer, a_pData, a_cbData);
  pBuffer[a_cbData] = 0;
  pBuffer[a_cbData + 1] = 0;
  return pBuffer;
}

uint8_t* Read(const StrA& a_rszPath, uint64_t* a_pcbSize, AUX* a_pAUX) {
  MAVIX_ASSERT(a_rszPath);
  if (_IsProtocol(a_rszPath, s_szProtocolHttp))
    return _ReadDataFromHttp(a_rszPath, a_pcbSize, a_pAUX);
  if (_IsProtocol(a_rszPath, s_szProtocolRegistry))
    return _ReadDataFromRegistry(a_rszPath, a_pcbSize);
  if (_IsProtocol(a_rszPath, s_szProtocolClipboard))
    return _ReadDataFromClipboard(a_rszPath, a_pcbSize);
  // This must stay last, since it accepts whatever no prefix claimed. The order of the three tests
  // above is free, as no text can match two of them.
  return _ReadDataFromFileSystem(a_rszPath, a_pcbSize);
}

uint64_t Write(const StrA& a_rszPath, const void* a_pData, uint64_t a_cbSize, AUX*) {
  // Empty data is ruled out because its size, 0, would look the same as a failure.
  MAVIX_ASSERT(a_rszPath && a_pData && a_cbSize);
  if (_IsProtocol(a_rszPath, s_szProtocolHttp))
    return _WriteDataToHttp(a_rszPath, a_pData, a_cbSize);
  if (_IsProtocol(a_rszPath, s_szProtocolRegistry)) {
    return _WriteDataToRegistry(a_rszPath, a_pData, a_cbSize);
  }
  if (_IsProtocol(a_rszPath, s_szProtocolClipboard)) {
    return _WriteDataToClipboard(a_rszPath, a_pData, a_cbSize);
  }
  return _WriteDataToFileSystem(a_rszPath, a_pData, a_cbSize);
}

// Only the registry kind is told apart here: a web address or a clipboard
// text is taken for a file name.
bool Delete(const StrA& a_rszPath) {
  MAVIX_ASSERT(a_rszPath);
  if (_IsProtocol(a_rszPath, s_szProtocolRegistry)) return _DeleteValueFromRegistry(a_rszPath);
  // On Linux, remove also deletes a directory, provided it is empty.
  return std::remove(a_rszPath.c_str()) == 0;
}

bool IsExists(const StrA& a_rszPath) {
  MAVIX_ASSERT(a_rszPath);
  if (_IsProtocol(a_rszPath, s_szProtocolRegistry)) return _IsExistsRegistryValue(a_rszPath);
  // A web address is looked up as a file name here; no request is sent.
  return _IsExistsFile(a_rszPath);
}

}  // namespace Mavix::Utils::Files
