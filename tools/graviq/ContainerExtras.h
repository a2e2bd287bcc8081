// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a WAV or FLAC file holds beyond the metadata libsndfile exposes: the
// texts of a WAV's cue points (the labl, note and ltxt entries of its LIST
// adtl chunk), and the names of everything else a render cannot carry over
// (WAV chunks and INFO fields libsndfile skips, FLAC tags libsndfile does not
// map, FLAC pictures and cue sheets). The file comes from outside: every
// length is checked against the file's size and against fixed limits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Graviq {

// Reads exactly a_nSize bytes at a_nOffset; false when it cannot.
using FContainerRead = std::function<bool(uint64_t a_nOffset, void* a_pBuffer, size_t a_nSize)>;

struct SContainerExtras {
  // The body of a LIST chunk ("adtl" and its well-formed entries, each
  // padded to an even length) ready to be written into a WAV; empty when the
  // file holds no cue texts.
  std::string szCueTexts;
  int nCueTexts = 0;
  // One name each, in the order met: "ISRC tag", "iXML chunk", "INFO field IENG".
  std::vector<std::string> vszUncarried;
};

// Anything but a RIFF WAVE or a FLAC file gives nothing.
SContainerExtras ContainerExtrasScan(FContainerRead const& a_rfnRead, uint64_t a_nFileSize);

}  // namespace Graviq
