// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The libsndfile format of an output file, decided before anything is
// written.

#include <sndfile.h>

#include <string>

namespace Graviq {

// The length of a stream whose header does not say; libsndfile then reports
// a frame count derived from the largest file offset.
constexpr sf_count_t kFramesUnknown = -1;
bool AudioLengthKnown(sf_count_t a_nFrames);

// The container from a_rszFormat, else from the target's extension (any that
// libsndfile writes: its own lists are asked at run time), else the input's.
// The encoding from a_rszEncoding, else the one the extension implies (.mp3,
// .opus, .ogg), else the input's when the container takes it, else 24-bit
// PCM where the container holds it, else float, else the first it takes. A misuse error for a name or extension it does not
// know, listing the known ones.
//
// A stream target (OutputTarget.h) takes only formats libsndfile writes
// without seeking back. A WAV that passes 4 GiB with a_nFrames frames, or of
// unknown length, becomes RF64 (libsndfile turns an unknown-length one back
// into a plain WAV when it stays smaller); any other format whose sizes end
// at 4 GiB is refused when the length will not fit (AudioLengthCheck, at the
// end, when the length was unknown).
int AudioFormatChoose(int a_nInputFormat, int a_nChannels, int a_nRate, std::string const& a_rszTarget,
                      std::string const& a_rszFormat, std::string const& a_rszEncoding,
                      sf_count_t a_nFrames = kFramesUnknown);

// What the render report says when the output's encoding is not the input's
// because the output format has no such encoding ("encoding: 24 bit PCM, as
// WAV (Microsoft) does not hold the input's MPEG Layer III"); empty when
// the encoding was kept, asked for with --encoding, or implied by the target.
std::string EncodingNote(int a_nInputFormat, int a_nOutputFormat, std::string const& a_rszEncoding);

// For a length known only at the end (a stream input): a CToolError when
// a_nFrames do not fit into a format whose sizes end at 4 GiB.
void AudioLengthCheck(int a_nFormat, int a_nChannels, sf_count_t a_nFrames, std::string const& a_rszTarget);

// "WAV (Microsoft) pcm16", "FLAC (Free Lossless Audio Codec)", as messages name a format.
std::string FormatName(int a_nFormat);

// Makes a writer that got no frames write its header (FLAC writes none otherwise).
void EmptyHeaderWrite(SNDFILE* a_pFile, int a_nFormat);

// Whether a file of the format with no frames can be read back: the one
// written on the descriptor a_nWritten, else one libsndfile writes for the
// question (an empty MP3 is refused: other decoders cannot read it).
bool EmptyFileReadable(int a_nFormat, int a_nChannels, int a_nRate, int a_nWritten = -1);

}  // namespace Graviq
