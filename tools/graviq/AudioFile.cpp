// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "OutputFile.h"
#include "OutputFormat.h"
#include "ToolError.h"
#include "WavStream.h"

namespace Graviq {

namespace {

// A file seen through libsndfile's virtual interface as if it were
// a_nLength bytes long.
struct SLengthened {
  int nDescriptor;
  sf_count_t nLength;
  // Kept here rather than in the descriptor, whose own offset the probe leaves alone.
  sf_count_t nPosition = 0;
};

sf_count_t _LengthenedLength(void* a_pUser) { return static_cast<SLengthened*>(a_pUser)->nLength; }

// Only moves the stored position and does no I/O, so a seek beyond the real end succeeds. SEEK_END
// counts from the pretended length: offset 0 lands on nLength, not on the last real byte.
sf_count_t _LengthenedSeek(sf_count_t a_nOffset, int a_nWhence, void* a_pUser) {
  auto& rFile = *static_cast<SLengthened*>(a_pUser);
  rFile.nPosition = a_nOffset + (a_nWhence == SEEK_CUR ? rFile.nPosition : a_nWhence == SEEK_END ? rFile.nLength : 0);
  return rFile.nPosition;
}

// Reads with pread at the stored position. Past the real end, or on an error such as a pipe that
// cannot be read by position, it returns 0, which libsndfile takes as the end of the data.
sf_count_t _LengthenedRead(void* a_pData, sf_count_t a_cbSize, void* a_pUser) {
  auto& rFile = *static_cast<SLengthened*>(a_pUser);
  const ssize_t nRead = pread(rFile.nDescriptor, a_pData, static_cast<size_t>(a_cbSize), rFile.nPosition);
  if (nRead <= 0) return 0;
  rFile.nPosition += nRead;
  return nRead;
}

sf_count_t _LengthenedTell(void* a_pUser) { return static_cast<SLengthened*>(a_pUser)->nPosition; }

// Opens the file from its start just to have the header parsed, and returns the frame count
// libsndfile derives when told this length. The descriptor stays open and belongs to the caller.
sf_count_t _FramesIfLength(int a_nDescriptor, sf_count_t a_nLength) {
  SF_VIRTUAL_IO io{_LengthenedLength, _LengthenedSeek, _LengthenedRead, nullptr, _LengthenedTell};
  SLengthened file{a_nDescriptor, a_nLength};
  SF_INFO info{};
  SNDFILE* pFile = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!pFile) return kFramesUnknown;
  sf_close(pFile);
  return info.frames;
}

// libsndfile cuts a length that passes the end of the file to what is there
// and only logs the header's own. Told the file is far longer, it gives
// the header's; a count that follows the told length is no header's.
sf_count_t _FramesAnnounced(int a_nDescriptor) {
  // A header that announces 96000 frames gives 96000 under both lengths. A count worked out from
  // the file's size grows between 2^40 and 2^41 bytes, so the two differ and the result is
  // unknown.
  const sf_count_t nFrames = _FramesIfLength(a_nDescriptor, sf_count_t{1} << 40);
  return nFrames == _FramesIfLength(a_nDescriptor, sf_count_t{1} << 41) ? nFrames : kFramesUnknown;
}

}  // namespace

// Checks for a folder and for access come first, so that those failures get a plain reason instead
// of libsndfile's. When the constructor throws, the destructor does not run, so every failure
// after the open has to call _Release itself.
CAudioReader::CAudioReader(std::string const& a_rszPath) : _szPath(a_rszPath), _bStream(InputIsStream(a_rszPath)) {
  std::error_code error;
  if (std::filesystem::is_directory(a_rszPath, error))
    throw CToolError("cannot read " + a_rszPath + ": it is a folder");
  if (a_rszPath != "-" && access(a_rszPath.c_str(), R_OK) != 0)
    throw CToolError("cannot read " + a_rszPath + ": " + std::strerror(errno));
  if (_bStream) {
    _nDescriptor = a_rszPath == "-" ? STDIN_FILENO : open(a_rszPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (_nDescriptor < 0) throw CToolError("cannot read " + a_rszPath + ": " + std::strerror(errno));
    // SF_FALSE leaves the descriptor with this object: sf_close will not close it, _Release does.
    _pFile = sf_open_fd(_nDescriptor, SFM_READ, &_info, SF_FALSE);
  } else {
    _pFile = sf_open(a_rszPath.c_str(), SFM_READ, &_info);
  }
  if (!_pFile) _Release();
  if (!_pFile && _bStream)
    throw CToolError("cannot read " + a_rszPath + ": not audio that libsndfile reads from a stream (" +
                     sf_strerror(nullptr) + "); formats such as FLAC and CAF need a file");
  if (!_pFile)
    throw CToolError("cannot read " + a_rszPath + ": not a supported audio file (" + sf_strerror(nullptr) + ")");
  if (_info.channels > 2) {
    const int nChannels = _info.channels;
    _Release();
    throw MisuseError(a_rszPath + " has " + std::to_string(nChannels) +
                      " channels; the plug-in processes mono or stereo files only");
  }
  // sox and ffmpeg write WAV into a pipe with lengths that stand for "to the end".
  _bLengthPlaceholder = _bStream && AudioLengthKnown(_info.frames) &&
                        LengthPlaceholder(_info.frames, BytesPerFrame(_info.format, _info.channels));
  // A placeholder other than 0 needs no second handle, since libsndfile goes on reading under it;
  // only a length of 0 would stop it at once.
  if (_bLengthPlaceholder && _info.frames == 0) {
    try {
      _RestOpen();
    } catch (...) {
      _Release();
      throw;
    }
  }
  _ShortfallFind();
}

// libsndfile reads no samples past a length of 0. From a pipe it has taken
// the header alone, so the samples that follow are read as headerless ones.
void CAudioReader::_RestOpen() {
  const int nContainer = _info.format & SF_FORMAT_TYPEMASK;
  if (nContainer != SF_FORMAT_WAV && nContainer != SF_FORMAT_WAVEX && nContainer != SF_FORMAT_RF64) return;
  if (BytesPerFrame(_info.format, _info.channels) == 0) return;  // compressed: no headerless reading
  // Standard input counts as a stream even when it is redirected from a file; a seek that succeeds
  // tells that case from a pipe.
  if (lseek(_nDescriptor, 0, SEEK_CUR) >= 0) return;  // a file: its length of 0 stands
  SF_INFO rest = _info;
  // Headerless data describes nothing itself, so the encoding and byte order are given here, while
  // channels and rate come along in the copy of _info.
  rest.format = SF_FORMAT_RAW | (_info.format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
  rest.frames = 0;
  // Both handles share one descriptor and its position, which now stands at the first sample. From
  // here on Read takes samples from _pRest alone.
  _pRest = sf_open_fd(_nDescriptor, SFM_READ, &rest, SF_FALSE);
  if (!_pRest) throw CToolError("cannot read " + _szPath + ": " + sf_strerror(nullptr));
}

// Finds out whether the header promised more frames than the data holds, and words the finding for
// InputShortfallCheck. Any doubt on the way leaves _szShortfall empty, so the file counts as
// whole.
void CAudioReader::_ShortfallFind() {
  std::string szLog(16384, '\0');
  sf_command(_pFile, SFC_GET_LOG_INFO, szLog.data(), static_cast<int>(szLog.size()));
  // libsndfile's log notes a length that disagrees with the file; without such a note the second
  // open and the two probes are spared.
  if (szLog.find("(should be") == std::string::npos) return;
  // Standard input is duplicated so that the close below does not end it for the reader. The
  // duplicate shares its offset, which the probe's pread does not move.
  const int nDescriptor = _szPath == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3) : open(_szPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (nDescriptor < 0) return;
  const sf_count_t nAnnounced = _FramesAnnounced(nDescriptor);
  close(nDescriptor);
  // Only a real, larger count is a shortfall: 96000 announced with 50000 present is reported, a
  // placeholder is not.
  if (!AudioLengthKnown(nAnnounced) || nAnnounced <= _info.frames ||
      LengthPlaceholder(nAnnounced, BytesPerFrame(_info.format, _info.channels)))
    return;
  _szShortfall = _szPath + " ends after " + std::to_string(_info.frames) + " of the " + std::to_string(nAnnounced) +
                 " frames its header announces";
}

void InputShortfallCheck(CAudioReader const& a_rReader, bool a_bStrict) {
  std::string const& rszShortfall = a_rReader.Shortfall();
  if (rszShortfall.empty()) return;
  if (a_bStrict) throw CToolError(rszShortfall + " (--strict)");
  std::fprintf(stderr, "graviq: warning: %s; the render takes what is there\n", rszShortfall.c_str());
}

CAudioReader::~CAudioReader() { _Release(); }

// Can be called repeatedly, as the handles are cleared at the end. The libsndfile handles go
// before the descriptor they read from, and the comparison leaves both standard input (0) and an
// unset descriptor (-1) alone.
void CAudioReader::_Release() {
  if (_pRest) sf_close(_pRest);
  if (_pFile) sf_close(_pFile);
  if (_nDescriptor > STDIN_FILENO) close(_nDescriptor);
  _pRest = _pFile = nullptr;
  _nDescriptor = -1;
}

sf_count_t CAudioReader::Read(float* a_pInterleaved, sf_count_t a_nFrames) {
  SNDFILE* pSamples = _pRest ? _pRest : _pFile;
  const sf_count_t nRead = sf_readf_float(pSamples, a_pInterleaved, a_nFrames);
  // A count of 0 can mean the end or a failure; only the handle's error state tells them apart.
  if (nRead < 0 || (nRead == 0 && sf_error(pSamples) != SF_ERR_NO_ERROR))
    throw CToolError("cannot read " + _szPath + ": " + sf_strerror(pSamples));
  // The running total is compared with the header once a stream ends: 600 frames read of 1000
  // announced is an error. The check asks Frames(), which hides a placeholder, so such a stream
  // may end anywhere.
  _nFramesRead += nRead;
  // From a stream libsndfile cannot check the length its header announced.
  if (nRead == 0 && _bStream && AudioLengthKnown(Frames()) && _nFramesRead != _info.frames)
    throw CToolError("cannot read " + _szPath + ": the stream ended after " + std::to_string(_nFramesRead) + " of the " +
                     std::to_string(_info.frames) + " frames its header announces");
  return nRead;
}

CAudioWriter::CAudioWriter(COutputFile& a_rOutput, int a_nFormat, int a_nChannels, int a_nRate, bool a_bDither,
                           bool a_bLengthUnknown)
    : _rOutput(a_rOutput),
      _nFormat(a_nFormat),
      _nChannels(a_nChannels),
      _nRate(a_nRate),
      _vnAboveFullScale(static_cast<size_t>(a_nChannels), 0) {
  SF_INFO info{};
  info.format = a_nFormat;
  info.channels = a_nChannels;
  info.samplerate = a_nRate;
  // The header has to be in the stream before libsndfile opens the descriptor, because libsndfile
  // then writes only the samples, in the format chosen here.
  if (a_rOutput.IsStream() && WavStreamable(a_nFormat)) {
    const std::string szHeader = WavStreamHeader(a_nFormat, a_nChannels, a_nRate);
    a_rOutput.Write(szHeader.data(), szHeader.size());
    info.format = WavStreamSamplesFormat(a_nFormat);
  }
  // The output file keeps the descriptor and closes it when it commits.
  _pFile = sf_open_fd(a_rOutput.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!_pFile) throw CToolError("cannot write " + a_rOutput.Target() + ": " + sf_strerror(nullptr));
  sf_command(_pFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Zero bits means the format is not linear PCM; _pConverter then stays null and Write hands the
  // floats to libsndfile.
  if (const int nBits = IntegerBits(a_nFormat))
    _pConverter = std::make_unique<CSampleConverter>(nBits, a_nChannels, DitherWanted(nBits, a_bDither));
  if (a_bLengthUnknown && (a_nFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
    sf_command(_pFile, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

// Covers a writer abandoned before Close, for instance by an exception. The result of sf_close is
// dropped here, so errors in finishing the file surface only through Close.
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
    // Counts samples beyond full scale per channel without changing them. In interleaved stereo,
    // index 5 is frame 2 of channel 1, as 5 % 2 = 1.
    for (sf_count_t i = 0; i < a_nFrames * _nChannels; ++i)
      if (std::fabs(a_pInterleaved[i]) > 1.0f) ++_vnAboveFullScale[static_cast<size_t>(i % _nChannels)];
    nWritten = sf_writef_float(_pFile, a_pInterleaved, a_nFrames);
  }
  if (nWritten != a_nFrames) throw CToolError("cannot write " + _rOutput.Target() + ": " + sf_strerror(_pFile));
  _nFramesWritten += nWritten;
}

// The flag says what the counts mean: true for samples the converter clipped, false for samples
// that merely passed full scale on their way to libsndfile.
SClipCount CAudioWriter::Clips() const {
  if (_pConverter) return {true, _pConverter->Clipped()};
  return {false, _vnAboveFullScale};
}

// Finishes the file, in a fixed order: an empty output gets its header while the handle is open,
// and the checks on the result follow once sf_close has written everything. The output file's
// descriptor is still open for them.
void CAudioWriter::Close() {
  if (_nFramesWritten == 0) EmptyHeaderWrite(_pFile, _nFormat);
  const int nResult = sf_close(_pFile);
  // Cleared before the throw below, or the destructor would close the handle a second time. The
  // message therefore comes from the result code, not from the handle.
  _pFile = nullptr;
  if (nResult != 0) throw CToolError("cannot write " + _rOutput.Target() + ": " + sf_error_number(nResult));
  if (_nFramesWritten == 0 &&
      !EmptyFileReadable(_nFormat, _nChannels, _nRate, _rOutput.IsStream() ? -1 : _rOutput.Descriptor()))
    throw CToolError("cannot write " + _rOutput.Target() + ": the input holds no audio, and an empty " +
                     FormatName(_nFormat) + " file cannot be read back; choose another format");
  // libsndfile may have turned an RF64 of unknown length back into a WAV; the file tells.
  if (!_rOutput.IsStream() && (_nFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) {
    char aMagic[4] = {};
    _bRf64 = pread(_rOutput.Descriptor(), aMagic, sizeof aMagic, 0) == 4 && std::memcmp(aMagic, "RF64", 4) == 0;
  }
}

// False until Close has looked at the file's first four bytes. The extension is compared without
// regard to case, so "take.RF64" is not reported.
bool CAudioWriter::WrittenAsRf64() const {
  const std::string szExtension = std::filesystem::path(_rOutput.Target()).extension().string();
  return _bRf64 && strcasecmp(szExtension.c_str(), ".rf64") != 0;
}

// A path that stat cannot examine counts as no stream.
bool InputIsStream(std::string const& a_rszPath) {
  struct stat info {};
  if (a_rszPath == "-") return true;
  return stat(a_rszPath.c_str(), &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode));
}

}  // namespace Graviq
