// SPDX-License-Identifier: GPL-3.0-or-later
#include "Metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "AudioFile.h"
#include "ContainerExtras.h"
#include "ParamModel.h"

namespace Graviq {

namespace {

// Copies descriptive data from an input sound file to an output one and notes, item by item,
// whether the output took it. Each carrying function asks for one kind of item, returns quietly
// when the input has none, tries to set it on the output and files the outcome in a shared SLines.
// MetadataCarry scans the input's own bytes first, runs the carriers in turn and joins the lists
// into one line of text. An item the output refuses is reported, not thrown.
struct SStringField {
  int nType;
  char const* szName;
};

// The pairs tie libsndfile's string number to the word the user reads; _CarryStrings walks them in
// this order, which is also the order of the report.
SStringField const g_aStringFields[] = {
    {SF_STR_TITLE, "title"},     {SF_STR_COPYRIGHT, "copyright"},  {SF_STR_SOFTWARE, "software"},
    {SF_STR_ARTIST, "artist"},   {SF_STR_COMMENT, "comment"},      {SF_STR_DATE, "date"},
    {SF_STR_ALBUM, "album"},     {SF_STR_LICENSE, "license"},      {SF_STR_TRACKNUMBER, "track number"},
    {SF_STR_GENRE, "genre"},
};

// Room for a long coding history; libsndfile takes a chunk only below 16 kB.
using SBroadcast = SF_BROADCAST_INFO_VAR(16000);

// libsndfile accepts cue points and instruments for any file but writes
// them only into WAV.
bool _HoldsMarkers(SNDFILE* a_pFile) {
  SF_INFO info{};
  sf_command(a_pFile, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
  // The mask strips encoding and byte order, so WAV compares equal whether it holds pcm24 or
  // float. RF64 is a type of its own and gives false, so its markers are reported as dropped.
  const int nContainer = info.format & SF_FORMAT_TYPEMASK;
  return nContainer == SF_FORMAT_WAV || nContainer == SF_FORMAT_WAVEX;
}

// Add sorts an item by the result of its set call. vszUncarried bypasses Add: it comes from the
// container scan, and nothing tries to set those items.
struct SLines {
  std::vector<std::string> vszKept, vszDropped, vszUncarried;
  void Add(bool a_bKept, std::string const& a_rszWhat) { (a_bKept ? vszKept : vszDropped).push_back(a_rszWhat); }
};

void _CarryStrings(SNDFILE* a_pIn, SNDFILE* a_pOut, SLines& a_rLines) {
  for (SStringField const& rField : g_aStringFields) {
    char const* szValue = sf_get_string(a_pIn, rField.nType);
    // An empty string counts as absent, so it is neither set nor reported.
    if (!szValue || !*szValue) continue;
    a_rLines.Add(sf_set_string(a_pOut, rField.nType, szValue) == SF_ERR_NO_ERROR, rField.szName);
  }
}

void _CarryBroadcast(SNDFILE* a_pIn, SNDFILE* a_pOut, SLines& a_rLines) {
  // Kept on the heap because the structure has over 16000 bytes.
  auto pInfo = std::make_unique<SBroadcast>();
  if (sf_command(a_pIn, SFC_GET_BROADCAST_INFO, pInfo.get(), sizeof *pInfo) != SF_TRUE) return;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967296 + 5 = 4294967301.
  const uint64_t nTimeReference = (uint64_t{pInfo->time_reference_high} << 32) | pInfo->time_reference_low;
  a_rLines.Add(sf_command(a_pOut, SFC_SET_BROADCAST_INFO, pInfo.get(), sizeof *pInfo) == SF_TRUE,
               "broadcast chunk (time reference " + std::to_string(nTimeReference) + ")");
}

void _CarryCues(SNDFILE* a_pIn, SNDFILE* a_pOut, SLines& a_rLines) {
  uint32_t nCount = 0;
  if (sf_command(a_pIn, SFC_GET_CUE_COUNT, &nCount, sizeof nCount) != SF_TRUE || nCount == 0) return;
  // The count, then the points: the layout of SF_CUES_VAR(nCount).
  const size_t cbCues = sizeof(uint32_t) + nCount * sizeof(SF_CUE_POINT);
  // Words rather than bytes give the count and the points proper alignment. The size is rounded up
  // to whole words: 9 bytes would take (9 + 3) / 4 = 3 words.
  std::vector<uint32_t> vCues((cbCues + sizeof(uint32_t) - 1) / sizeof(uint32_t));
  const int cbInt = static_cast<int>(cbCues);
  if (sf_command(a_pIn, SFC_GET_CUE, vCues.data(), cbInt) != SF_TRUE) return;
  // _HoldsMarkers stands first, so for other containers the set is not attempted and the line
  // counts as dropped. vCues[0] is the count libsndfile filled in.
  a_rLines.Add(_HoldsMarkers(a_pOut) && sf_command(a_pOut, SFC_SET_CUE, vCues.data(), cbInt) == SF_TRUE,
               std::to_string(vCues[0]) + (vCues[0] == 1 ? " cue point" : " cue points"));
}

void _CarryInstrument(SNDFILE* a_pIn, SNDFILE* a_pOut, SLines& a_rLines) {
  SF_INSTRUMENT instrument{};
  if (sf_command(a_pIn, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) != SF_TRUE) return;
  const std::string szWhat = instrument.loop_count > 0
                                 ? "instrument with " + std::to_string(instrument.loop_count) +
                                       (instrument.loop_count == 1 ? " loop" : " loops")
                                 : "instrument";
  a_rLines.Add(_HoldsMarkers(a_pOut) && sf_command(a_pOut, SFC_SET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE,
               szWhat);
}

// What libsndfile does not expose, read from the input file itself; nothing
// from a stream, which libsndfile has read past.
SContainerExtras _ExtrasRead(std::string const& a_rszPath) {
  if (InputIsStream(a_rszPath)) return {};
  // A descriptor of its own, so reading here cannot move the position libsndfile uses. Failure to
  // open yields empty extras and the render goes on.
  const int nFile = open(a_rszPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (nFile < 0) return {};
  struct stat info {};
  SContainerExtras extras;
  if (fstat(nFile, &info) == 0 && S_ISREG(info.st_mode))
    extras = ContainerExtrasScan(
        [nFile](uint64_t a_nOffset, void* a_pBuffer, size_t a_nSize) {
          // A short read counts as failure: the scanner gets true only when all the bytes it asked
          // for have arrived.
          return pread(nFile, a_pBuffer, a_nSize, static_cast<off_t>(a_nOffset)) == static_cast<ssize_t>(a_nSize);
        },
        static_cast<uint64_t>(info.st_size));
  close(nFile);
  return extras;
}

void _CarryCueTexts(SContainerExtras const& a_rExtras, SNDFILE* a_pOut, SLines& a_rLines) {
  if (a_rExtras.nCueTexts == 0) return;
  SF_CHUNK_INFO chunk{};
  // The chunk id is four characters with its length in id_size, not a terminated string, hence
  // memcpy.
  std::memcpy(chunk.id, "LIST", 4);
  chunk.id_size = 4;
  // libsndfile copies the chunk's bytes when it takes them.
  chunk.data = const_cast<char*>(a_rExtras.szCueTexts.data());
  chunk.datalen = static_cast<unsigned>(a_rExtras.szCueTexts.size());
  a_rLines.Add(_HoldsMarkers(a_pOut) && sf_set_chunk(a_pOut, &chunk) == SF_ERR_NO_ERROR,
               std::to_string(a_rExtras.nCueTexts) + (a_rExtras.nCueTexts == 1 ? " cue name" : " cue names"));
}

}  // namespace

std::string MetadataCarry(SNDFILE* a_pIn, std::string const& a_rszInPath, SNDFILE* a_pOut) {
  SLines lines;
  const SContainerExtras extras = _ExtrasRead(a_rszInPath);
  _CarryStrings(a_pIn, a_pOut, lines);
  _CarryBroadcast(a_pIn, a_pOut, lines);
  _CarryCues(a_pIn, a_pOut, lines);
  _CarryCueTexts(extras, a_pOut, lines);
  _CarryInstrument(a_pIn, a_pOut, lines);
  lines.vszUncarried = extras.vszUncarried;
  // Each part adds "; " only when text precedes it, so a report with nothing kept starts directly
  // with what was left out, and no items at all give an empty string.
  std::string szText;
  if (!lines.vszKept.empty()) szText = "metadata kept: " + TextJoined(lines.vszKept);
  if (!lines.vszDropped.empty())
    szText += (szText.empty() ? "" : "; ") + std::string("metadata the output format cannot hold, left out: ") +
              TextJoined(lines.vszDropped);
  if (!lines.vszUncarried.empty())
    szText += (szText.empty() ? "" : "; ") + std::string("metadata graviq does not carry, left out: ") +
              TextJoined(lines.vszUncarried);
  return szText;
}

}  // namespace Graviq
