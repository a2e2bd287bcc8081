#pragma once

// The metadata libsndfile exposes, carried from the input to the output
// wherever the output format can hold it: the string fields (WAV INFO, AIFF,
// FLAC and Vorbis comments), the broadcast (bext) chunk, cue points and the
// instrument's loops. The render is sample-aligned with its input, so time
// references and positions stay as they are.

#include <sndfile.h>

#include <string>

namespace Graviq {

// Reads a_pIn's metadata and sets it on a_pOut, which must be open for
// writing with no audio written yet. Returns one line for the user: what was
// carried over and what the output format could not hold; empty when the
// input has none.
std::string MetadataCarry(SNDFILE* a_pIn, SNDFILE* a_pOut);

}  // namespace Graviq
