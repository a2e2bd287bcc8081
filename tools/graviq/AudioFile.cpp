#include "AudioFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "OutputFile.h"
#include "OutputFormat.h"
#include "ToolError.h"

namespace Graviq {

CAudioReader::CAudioReader(std::string const& a_rszPath) : _szPath(a_rszPath), _bStream(InputIsStream(a_rszPath)) {
  std::error_code error;
  if (std::filesystem::is_directory(a_rszPath, error))
    throw CToolError("cannot read " + a_rszPath + ": it is a folder");
  // libsndfile reads "-" as standard input.
  if (a_rszPath != "-" && access(a_rszPath.c_str(), R_OK) != 0)
    throw CToolError("cannot read " + a_rszPath + ": " + std::strerror(errno));
  _pFile = sf_open(a_rszPath.c_str(), SFM_READ, &_info);
  if (!_pFile && _bStream)
    throw CToolError("cannot read " + a_rszPath + ": not audio that libsndfile reads from a stream (" +
                     sf_strerror(nullptr) + "); formats such as FLAC and CAF need a file");
  if (!_pFile)
    throw CToolError("cannot read " + a_rszPath + ": not a supported audio file (" + sf_strerror(nullptr) + ")");
  if (_info.channels > 2) {
    const int nChannels = _info.channels;
    sf_close(_pFile);
    _pFile = nullptr;
    throw MisuseError(a_rszPath + " has " + std::to_string(nChannels) +
                      " channels; the plug-in processes mono or stereo files only");
  }
}

CAudioReader::~CAudioReader() {
  if (_pFile) sf_close(_pFile);
}

sf_count_t CAudioReader::Read(float* a_pInterleaved, sf_count_t a_nFrames) {
  const sf_count_t nRead = sf_readf_float(_pFile, a_pInterleaved, a_nFrames);
  if (nRead < 0 || (nRead == 0 && sf_error(_pFile) != SF_ERR_NO_ERROR))
    throw CToolError("cannot read " + _szPath + ": " + sf_strerror(_pFile));
  _nFramesRead += nRead;
  // From a stream libsndfile cannot check the length its header announced.
  if (nRead == 0 && _bStream && AudioLengthKnown(_info.frames) && _nFramesRead != _info.frames)
    throw CToolError("cannot read " + _szPath + ": the stream ended after " + std::to_string(_nFramesRead) + " of the " +
                     std::to_string(_info.frames) + " frames its header announces");
  return nRead;
}

CAudioWriter::CAudioWriter(COutputFile& a_rOutput, int a_nFormat, int a_nChannels, int a_nRate, bool a_bDither,
                           bool a_bLengthUnknown)
    : _rOutput(a_rOutput), _nChannels(a_nChannels), _vnAboveFullScale(static_cast<size_t>(a_nChannels), 0) {
  SF_INFO info{};
  info.format = a_nFormat;
  info.channels = a_nChannels;
  info.samplerate = a_nRate;
  // The output file keeps the descriptor and closes it when it commits.
  _pFile = sf_open_fd(a_rOutput.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!_pFile) throw CToolError("cannot write " + a_rOutput.Target() + ": " + sf_strerror(nullptr));
  sf_command(_pFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  if (const int nBits = IntegerBits(a_nFormat))
    _pConverter = std::make_unique<CSampleConverter>(nBits, a_nChannels, DitherWanted(nBits, a_bDither));
  if (a_bLengthUnknown && (a_nFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
    sf_command(_pFile, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

CAudioWriter::~CAudioWriter() {
  if (_pFile) sf_close(_pFile);
}

void CAudioWriter::Write(float const* a_pInterleaved, sf_count_t a_nFrames) {
  sf_count_t nWritten = 0;
  if (_pConverter) {
    _vnConverted.resize(static_cast<size_t>(a_nFrames * _nChannels));
    _pConverter->Convert(a_pInterleaved, _vnConverted.data(), static_cast<size_t>(a_nFrames));
    nWritten = sf_writef_int(_pFile, _vnConverted.data(), a_nFrames);
  } else {
    for (sf_count_t i = 0; i < a_nFrames * _nChannels; ++i)
      if (std::fabs(a_pInterleaved[i]) > 1.0f) ++_vnAboveFullScale[static_cast<size_t>(i % _nChannels)];
    nWritten = sf_writef_float(_pFile, a_pInterleaved, a_nFrames);
  }
  if (nWritten != a_nFrames) throw CToolError("cannot write " + _rOutput.Target() + ": " + sf_strerror(_pFile));
}

SClipCount CAudioWriter::Clips() const {
  if (_pConverter) return {true, _pConverter->Clipped()};
  return {false, _vnAboveFullScale};
}

void CAudioWriter::Close() {
  const int nResult = sf_close(_pFile);
  _pFile = nullptr;
  if (nResult != 0) throw CToolError("cannot write " + _rOutput.Target() + ": " + sf_error_number(nResult));
}

bool InputIsStream(std::string const& a_rszPath) {
  struct stat info {};
  if (a_rszPath == "-") return true;
  return stat(a_rszPath.c_str(), &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode));
}

}  // namespace Graviq
