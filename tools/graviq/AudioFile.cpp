#include "AudioFile.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "OutputFile.h"
#include "ParamModel.h"
#include "ToolError.h"

namespace Graviq {

namespace {

struct SNamedFormat {
  char const* szName;
  int nFormat;
};

SNamedFormat const g_aContainers[] = {
    {"wav", SF_FORMAT_WAV}, {"aiff", SF_FORMAT_AIFF}, {"aif", SF_FORMAT_AIFF}, {"flac", SF_FORMAT_FLAC},
    {"ogg", SF_FORMAT_OGG}, {"oga", SF_FORMAT_OGG},
};

SNamedFormat const g_aEncodings[] = {
    {"pcm16", SF_FORMAT_PCM_16}, {"pcm24", SF_FORMAT_PCM_24}, {"pcm32", SF_FORMAT_PCM_32},
    {"float", SF_FORMAT_FLOAT},  {"double", SF_FORMAT_DOUBLE}, {"vorbis", SF_FORMAT_VORBIS},
};

int _Lookup(SNamedFormat const* a_pTable, size_t a_nCount, std::string const& a_rszName) {
  const std::string szName = TextCanonical(a_rszName);
  for (size_t i = 0; i < a_nCount; ++i)
    if (szName == a_pTable[i].szName) return a_pTable[i].nFormat;
  return 0;
}

int _UsualEncoding(int a_nContainer) {
  switch (a_nContainer) {
    case SF_FORMAT_WAV: return SF_FORMAT_FLOAT;
    case SF_FORMAT_OGG: return SF_FORMAT_VORBIS;
    default: return SF_FORMAT_PCM_24;
  }
}

bool _Valid(int a_nFormat, int a_nChannels, int a_nRate) {
  SF_INFO sInfo{};
  sInfo.format = a_nFormat;
  sInfo.channels = a_nChannels;
  sInfo.samplerate = a_nRate;
  return sf_format_check(&sInfo) != 0;
}

}  // namespace

CAudioReader::CAudioReader(std::string const& a_rszPath) : _szPath(a_rszPath) {
  std::error_code cError;
  if (std::filesystem::is_directory(a_rszPath, cError))
    throw CToolError("cannot read " + a_rszPath + ": it is a folder");
  if (access(a_rszPath.c_str(), R_OK) != 0) throw CToolError("cannot read " + a_rszPath + ": " + std::strerror(errno));
  _pFile = sf_open(a_rszPath.c_str(), SFM_READ, &_sInfo);
  if (!_pFile)
    throw CToolError("cannot read " + a_rszPath + ": not a supported audio file (" + sf_strerror(nullptr) + ")");
  if (_sInfo.channels > 2) {
    const int nChannels = _sInfo.channels;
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
  return nRead;
}

CAudioWriter::CAudioWriter(COutputFile& a_rOutput, int a_nFormat, int a_nChannels, int a_nRate, bool a_bDither)
    : _rOutput(a_rOutput), _nChannels(a_nChannels), _vnAboveFullScale(static_cast<size_t>(a_nChannels), 0) {
  SF_INFO sInfo{};
  sInfo.format = a_nFormat;
  sInfo.channels = a_nChannels;
  sInfo.samplerate = a_nRate;
  // The output file keeps the descriptor and closes it when it commits.
  _pFile = sf_open_fd(a_rOutput.Descriptor(), SFM_WRITE, &sInfo, SF_FALSE);
  if (!_pFile) throw CToolError("cannot write " + a_rOutput.Target() + ": " + sf_strerror(nullptr));
  sf_command(_pFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  if (const int nBits = IntegerBits(a_nFormat))
    _pConverter = std::make_unique<CSampleConverter>(nBits, a_nChannels, DitherWanted(nBits, a_bDither));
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

int AudioFormatChoose(int a_nInputFormat, int a_nChannels, int a_nRate, std::string const& a_rszTarget,
                      std::string const& a_rszFormat, std::string const& a_rszEncoding) {
  constexpr size_t nContainers = sizeof g_aContainers / sizeof g_aContainers[0];
  constexpr size_t nEncodings = sizeof g_aEncodings / sizeof g_aEncodings[0];
  int nContainer = a_nInputFormat & SF_FORMAT_TYPEMASK;
  if (!a_rszFormat.empty()) {
    nContainer = _Lookup(g_aContainers, nContainers, a_rszFormat);
    if (!nContainer) throw MisuseError("--format: unknown format \"" + a_rszFormat + "\" (wav, aiff, flac or ogg)");
  } else {
    std::string szExtension = std::filesystem::path(a_rszTarget).extension().string();
    if (!szExtension.empty()) szExtension.erase(0, 1);
    if (const int nByName = _Lookup(g_aContainers, nContainers, szExtension)) nContainer = nByName;
  }
  const int nInputEncoding = a_nInputFormat & SF_FORMAT_SUBMASK;
  if (!a_rszEncoding.empty()) {
    const int nEncoding = _Lookup(g_aEncodings, nEncodings, a_rszEncoding);
    if (!nEncoding)
      throw MisuseError("--encoding: unknown encoding \"" + a_rszEncoding +
                        "\" (pcm16, pcm24, pcm32, float, double or vorbis)");
    if (!_Valid(nContainer | nEncoding, a_nChannels, a_nRate))
      throw MisuseError("--encoding: the output format does not take " + a_rszEncoding);
    return nContainer | nEncoding;
  }
  const int nKeepEndian = nContainer == (a_nInputFormat & SF_FORMAT_TYPEMASK) ? (a_nInputFormat & SF_FORMAT_ENDMASK) : 0;
  if (_Valid(nContainer | nInputEncoding | nKeepEndian, a_nChannels, a_nRate))
    return nContainer | nInputEncoding | nKeepEndian;
  if (_Valid(nContainer | _UsualEncoding(nContainer), a_nChannels, a_nRate))
    return nContainer | _UsualEncoding(nContainer);
  throw CToolError("cannot write " + a_rszTarget + ": the output format does not take " +
                   std::to_string(a_nChannels) + " channels at " + std::to_string(a_nRate) + " Hz");
}

}  // namespace Graviq
