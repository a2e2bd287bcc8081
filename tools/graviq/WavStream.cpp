// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavStream.h"

#include <cstdint>

namespace Graviq {

namespace {

// Builds a WAV header in memory for output that can't be rewound, and recognises the placeholder
// lengths such headers carry. The sample size of the encoding drives both: it decides what is
// streamable, gives the bytes per frame, and so sets the data length, cut down to whole frames.
// Writing and recognising share that rounding, so a length written here is recognised again when
// read. Nothing is kept between calls.
constexpr uint32_t kSoxUnknownBytes = 0x7ffff000u;
constexpr uint16_t kTagPcm = 1, kTagFloat = 3, kTagExtensible = 0xfffe;

// Emits the lowest byte first whatever the host's byte order, as RIFF requires: 0x1234 in 2 bytes
// becomes 34 12.
void _Append(std::string& a_rszBytes, uint32_t a_nValue, int a_nBytes) {
  for (int i = 0; i < a_nBytes; ++i) a_rszBytes.push_back(static_cast<char>((a_nValue >> (8 * i)) & 0xffu));
}

// 0 means the encoding can't be streamed, which WavStreamable relies on.
int _SampleBytes(int a_nEncoding) {
  switch (a_nEncoding) {
    case SF_FORMAT_PCM_U8: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
  }
}

// The most whole frames of a_nBytesPerFrame within a_nBytes, in bytes.
uint32_t _WholeFrames(uint32_t a_nBytes, int a_nBytesPerFrame) {
  // The division drops the remainder: 0x7ffff000 is 2147479552, which at 6 bytes per frame gives
  // 2147479548. a_nBytesPerFrame must not be 0.
  return a_nBytes / static_cast<uint32_t>(a_nBytesPerFrame) * static_cast<uint32_t>(a_nBytesPerFrame);
}

}  // namespace

bool WavStreamable(int a_nFormat) {
  const int nContainer = a_nFormat & SF_FORMAT_TYPEMASK;
  return (nContainer == SF_FORMAT_WAV || nContainer == SF_FORMAT_WAVEX) && _SampleBytes(a_nFormat & SF_FORMAT_SUBMASK);
}

int BytesPerFrame(int a_nFormat, int a_nChannels) {
  switch (a_nFormat & SF_FORMAT_SUBMASK) {
    // One byte per sample, yet _SampleBytes gives 0 for these, so they can be measured but not
    // streamed.
    case SF_FORMAT_PCM_S8: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW: return a_nChannels;
    default: return _SampleBytes(a_nFormat & SF_FORMAT_SUBMASK) * a_nChannels;
  }
}

std::string WavStreamHeader(int a_nFormat, int a_nChannels, int a_nRate) {
  const int nEncoding = a_nFormat & SF_FORMAT_SUBMASK;
  const bool bFloat = nEncoding == SF_FORMAT_FLOAT || nEncoding == SF_FORMAT_DOUBLE;
  const bool bExtensible = (a_nFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX;
  const int nBytesPerFrame = BytesPerFrame(a_nFormat, a_nChannels);
  const uint16_t nTag = bFloat ? kTagFloat : kTagPcm;

  std::string szFormat;
  _Append(szFormat, bExtensible ? kTagExtensible : nTag, 2);
  _Append(szFormat, static_cast<uint32_t>(a_nChannels), 2);
  _Append(szFormat, static_cast<uint32_t>(a_nRate), 4);
  _Append(szFormat, static_cast<uint32_t>(a_nRate * nBytesPerFrame), 4);
  _Append(szFormat, static_cast<uint32_t>(nBytesPerFrame), 2);
  _Append(szFormat, static_cast<uint32_t>(8 * _SampleBytes(nEncoding)), 2);
  if (bExtensible) {
    // The extension's size: 2 for the valid bits, 4 for the speaker mask, 4 for the tag and the 12
    // bytes after it.
    _Append(szFormat, 22, 2);
    _Append(szFormat, static_cast<uint32_t>(8 * _SampleBytes(nEncoding)), 2);
    _Append(szFormat, a_nChannels == 1 ? 0x4u : 0x3u, 4);  // front centre; front left and right
    _Append(szFormat, nTag, 4);
    // The explicit length is needed because the literal contains zero bytes, where a plain C
    // string would end.
    szFormat += std::string("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);
  } else if (bFloat) {
    _Append(szFormat, 0, 2);  // no extra bytes: formats other than PCM carry the count
  }

  const uint32_t nDataBytes = _WholeFrames(kSoxUnknownBytes, nBytesPerFrame);
  std::string szHeader = "RIFF";
  // Counts everything after this field: "WAVE", the format chunk with its 8-byte head, and the
  // data chunk's head and samples. Plain PCM has a 16-byte format, so 36 is added.
  _Append(szHeader, nDataBytes + static_cast<uint32_t>(4 + 8 + szFormat.size() + 8), 4);
  szHeader += "WAVEfmt ";
  _Append(szHeader, static_cast<uint32_t>(szFormat.size()), 4);
  szHeader += szFormat + "data";
  _Append(szHeader, nDataBytes, 4);
  return szHeader;
}

int WavStreamSamplesFormat(int a_nFormat) { return SF_FORMAT_RAW | (a_nFormat & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE; }

bool LengthPlaceholder(sf_count_t a_nFrames, int a_nBytesPerFrame) {
  if (a_nFrames == 0) return true;
  if (a_nBytesPerFrame <= 0) return false;
  // Computed in 64 bits, so a large frame count doesn't wrap: 1073741823 frames of 4 bytes give
  // 4294967292, the all-ones field in whole frames.
  const sf_count_t nBytes = a_nFrames * a_nBytesPerFrame;
  for (uint32_t nField : {0xffffffffu, 0x7fffffffu, kSoxUnknownBytes})
    if (nBytes == _WholeFrames(nField, a_nBytesPerFrame)) return true;
  return false;
}

}  // namespace Graviq
