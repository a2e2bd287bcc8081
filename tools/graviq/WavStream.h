// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// WAV on a stream (a pipe, a FIFO, a device), written as sox and ffmpeg do:
// the header first, with placeholder lengths since it cannot be finished by
// seeking back, then the samples to the end of the stream. Readers take such
// a length as "up to the end"; graviq reads these placeholders the same way.

#include <sndfile.h>

#include <string>

namespace Graviq {

// Whether a_nFormat (WAV or WAVEX, linear PCM or floats) is written to a
// stream this way.
bool WavStreamable(int a_nFormat);

// The header of a_nFormat with the data length sox writes when it cannot
// seek back: the most whole frames within 0x7ffff000 bytes.
std::string WavStreamHeader(int a_nFormat, int a_nChannels, int a_nRate);

// The headerless libsndfile format of the samples that follow the header.
int WavStreamSamplesFormat(int a_nFormat);

// Whether a length a header announces, a_nFrames of a_nBytesPerFrame bytes,
// stands for "unknown": 0, or the most whole frames that fit into the field
// (all ones), into a signed field, or into sox's 0x7ffff000. 0 bytes per
// frame (a compressed encoding) leaves 0 alone as a placeholder.
bool LengthPlaceholder(sf_count_t a_nFrames, int a_nBytesPerFrame);

// The bytes of one frame of a_nFormat; 0 for compressed encodings.
int BytesPerFrame(int a_nFormat, int a_nChannels);

}  // namespace Graviq
