// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The metadata libsndfile exposes, carried from the input to the output
// wherever the output format can hold it: the string fields (WAV INFO, AIFF,
// FLAC and Vorbis comments), the broadcast (bext) chunk, cue points and the
// instrument's loops; and the texts of a WAV's cue points, which graviq reads
// itself (ContainerExtras). The render is sample-aligned with its input, so
// time references and positions stay as they are.

#include <sndfile.h>

#include <string>

namespace Graviq {

// Reads a_pIn's metadata and sets it on a_pOut, which must be open for
// writing with no audio written yet; a_rszInPath is where a_pIn was opened
// from (a stream is read once, by libsndfile alone). Returns one line for the
// user: what was carried over, what the output format could not hold and
// what graviq does not carry; empty when the input has none.
std::string MetadataCarry(SNDFILE* a_pIn, std::string const& a_rszInPath, SNDFILE* a_pOut);

}  // namespace Graviq
