// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Audio files and streams through libsndfile, in every format it reads and
// writes, as interleaved 32-bit floats.

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "SampleConversion.h"

namespace Graviq {

class COutputFile;

class CAudioReader {
 public:
  // A CToolError for a missing or unreadable file or one that is no audio
  // libsndfile knows; a misuse error for more than two channels.
  explicit CAudioReader(std::string const& a_rszPath);
  ~CAudioReader();
  CAudioReader(CAudioReader const&) = delete;
  CAudioReader& operator=(CAudioReader const&) = delete;

  int Channels() const { return _info.channels; }
  int Rate() const { return _info.samplerate; }
  // SF_COUNT_MAX when the length is unknown, as libsndfile gives it, or
  // when a stream's header holds a placeholder (WavStream.h).
  sf_count_t Frames() const { return _bLengthPlaceholder ? SF_COUNT_MAX : _info.frames; }
  int Format() const { return _info.format; }
  // Reads up to a_nFrames frames; returns how many it read (0 at the end).
  sf_count_t Read(float* a_pInterleaved, sf_count_t a_nFrames);
  SNDFILE* Handle() const { return _pFile; }
  // For a file whose data ends before its header's length: a sentence
  // naming both lengths; else empty.
  std::string const& Shortfall() const { return _szShortfall; }

 private:
  void _ShortfallFind();
  void _RestOpen();
  void _Release();

  std::string _szPath;
  bool _bStream;
  bool _bLengthPlaceholder = false;
  std::string _szShortfall;
  sf_count_t _nFramesRead = 0;
  SF_INFO _info{};
  int _nDescriptor = -1;  // a stream's
  SNDFILE* _pFile = nullptr;
  SNDFILE* _pRest = nullptr;  // the samples after a header of length 0 on a pipe
};

// Warns of a file cut off before its header's length (CAudioReader::Shortfall),
// or, with a_bStrict, refuses it.
void InputShortfallCheck(CAudioReader const& a_rReader, bool a_bStrict);

// "-" (standard input), a FIFO, a socket or a character device: read once,
// front to back.
bool InputIsStream(std::string const& a_rszPath);

class CAudioWriter {
 public:
  // Writes into the output file's temporary file; samples beyond full scale
  // are clipped in integer encodings rather than wrapped. Linear PCM is
  // converted by CSampleConverter, dithered at 16 bits and fewer when
  // a_bDither is set. An RF64 of unknown length becomes a plain WAV again
  // when it ends below 4 GiB. A WAV into a stream gets a header with
  // placeholder lengths (WavStream.h) and then the same samples as a file.
  // An output of no frames that its format cannot hold readably is refused
  // at Close.
  CAudioWriter(COutputFile& a_rOutput, int a_nFormat, int a_nChannels, int a_nRate, bool a_bDither,
               bool a_bLengthUnknown);
  ~CAudioWriter();
  CAudioWriter(CAudioWriter const&) = delete;
  CAudioWriter& operator=(CAudioWriter const&) = delete;
  void Write(float const* a_pInterleaved, sf_count_t a_nFrames);
  void Close();  // before the output file is committed
  // After Close: whether a file not named .rf64 became RF64 (the format
  // chosen for a WAV that passes 4 GiB or whose length was unknown, and
  // that stayed so), which its report should not hide.
  bool WrittenAsRf64() const;
  SNDFILE* Handle() const { return _pFile; }
  SClipCount Clips() const;

 private:
  COutputFile& _rOutput;
  SNDFILE* _pFile = nullptr;
  int _nFormat;
  int _nChannels;
  int _nRate;
  sf_count_t _nFramesWritten = 0;
  bool _bRf64 = false;  // the file closed as RF64
  std::unique_ptr<CSampleConverter> _pConverter;  // null: libsndfile takes the floats
  std::vector<int> _vnConverted;
  std::vector<long long> _vnAboveFullScale;
};

}  // namespace Graviq
