// SPDX-License-Identifier: GPL-3.0-or-later
// graviq render carries the input's metadata into the output wherever the
// output format holds it, and says what it left out. Files are tagged and
// read back here with libsndfile's own metadata calls; what libsndfile cannot
// write or read (the texts of cue points, chunks and FLAC tags it skips) the
// test puts into the files and reads back itself.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

// One cue point as the tests compare it: the ID that names it and the frame it marks. SMetadata's
// defaulted comparison needs this operator== to compare the vector of cues.
struct SCue {
  int32_t nId;
  uint32_t nPosition;
  bool operator==(SCue const&) const = default;
};

// What a file holds as far as _Write can put it in and _Read can get it out. The defaulted
// comparison covers every field, so an item that is lost, altered or added makes two values
// differ, and so does a changed order of cues, loops or cue texts. The strings are keyed by
// libsndfile's SF_STR_* numbers.
struct SMetadata {
  std::map<int, std::string> mStrings;
  bool bBroadcast = false;
  std::string szDescription, szOriginator;
  uint64_t nTimeReference = 0;
  std::vector<SCue> vCues;
  std::vector<std::pair<uint32_t, uint32_t>> vLoops;  // start, end
  std::vector<std::string> vszCueTexts;               // "labl 1 Intro": the entry, its cue point, its text
  bool operator==(SMetadata const&) const = default;
};

// googletest finds this by name and argument type and prints an SMetadata with it when a
// comparison fails. Empty parts print nothing, so the two sides of a mismatch stay short enough to
// compare by eye.
void PrintTo(SMetadata const& a_rMeta, std::ostream* a_pStream) {
  for (auto const& [nType, szText] : a_rMeta.mStrings) *a_pStream << "string " << nType << "=" << szText << "; ";
  if (a_rMeta.bBroadcast)
    *a_pStream << "bext \"" << a_rMeta.szDescription << "\" by " << a_rMeta.szOriginator << " at " << a_rMeta.nTimeReference << "; ";
  for (SCue const& rCue : a_rMeta.vCues) *a_pStream << "cue " << rCue.nId << "@" << rCue.nPosition << "; ";
  for (auto const& [nStart, nEnd] : a_rMeta.vLoops) *a_pStream << "loop " << nStart << ".." << nEnd << "; ";
  for (std::string const& rszText : a_rMeta.vszCueTexts) *a_pStream << rszText << "; ";
}

// What libsndfile neither writes nor reads: a WAV chunk (id, body) or a FLAC
// Vorbis comment (name, value).
using SRawItems = std::vector<std::pair<std::string, std::string>>;

// Appends the lowest byte first, as RIFF sizes and Vorbis comment lengths are stored, whatever the
// machine's byte order: 0x01020304 becomes 04 03 02 01.
void _Le32Append(std::string& a_rszBytes, uint32_t a_nValue) {
  for (int i = 0; i < 4; ++i) a_rszBytes += static_cast<char>((a_nValue >> (8 * i)) & 0xff);
}

// Reads back what _Le32Append writes, from the highest byte down. The cast to unsigned char
// matters: a plain char may be signed, and a byte of 0x80 or more would then set all the higher
// bits. Nothing checks the bounds, so the caller has to know that four bytes lie at a_nAt.
uint32_t _Le32(std::string const& a_rszBytes, size_t a_nAt) {
  uint32_t nValue = 0;
  for (int i = 3; i >= 0; --i) nValue = (nValue << 8) | static_cast<unsigned char>(a_rszBytes[a_nAt + i]);
  return nValue;
}

// The body of a LIST adtl chunk holding "labl 1 Intro"-style entries.
std::string _CueTextList(std::vector<std::string> const& a_rvszTexts) {
  std::string szList = "adtl";
  for (std::string const& rszText : a_rvszTexts) {
    std::istringstream fields(rszText);
    std::string szKind, szWords;
    uint32_t nCue = 0;
    fields >> szKind >> nCue;
    // std::ws eats the blank after the number; getline then takes the rest of the line, so a text
    // may contain spaces.
    std::getline(fields >> std::ws, szWords);
    szList += szKind;
    // The size counts the cue ID, the words and their closing NUL, but neither the entry's eight
    // header bytes nor the pad byte: "labl 1 Intro" gives 4 + 5 + 1 = 10.
    _Le32Append(szList, static_cast<uint32_t>(4 + szWords.size() + 1));
    _Le32Append(szList, nCue);
    szList += szWords + '\0';
    // RIFF entries start at even offsets. As "adtl" and each finished entry have an even length,
    // the list is odd here just when this entry is: "note 7 fade out from here" has size 4 + 18 +
    // 1 = 23 and gets a pad byte.
    if (szList.size() % 2) szList += '\0';
  }
  return szList;
}

// The labels and notes of a WAV's LIST adtl chunks, walking its chunks.
std::vector<std::string> _CueTextsRead(std::string const& a_rszPath) {
  const std::string szFile = FileText(a_rszPath);
  std::vector<std::string> vszTexts;
  // The first chunk follows the 12 bytes of "RIFF", the file's size and "WAVE". The loop needs a
  // whole eight-byte chunk header to go on.
  for (size_t nAt = 12; nAt + 8 <= szFile.size();) {
    const size_t nLength = _Le32(szFile, nAt + 4), nBody = nAt + 8;
    // LIST chunks of other types, such as INFO, are stepped over. An entry needs 12 bytes for its
    // kind, size and cue ID, so a few bytes of padding at the end of the list are not taken for
    // one.
    if (szFile.compare(nAt, 4, "LIST") == 0 && szFile.compare(nBody, 4, "adtl") == 0)
      for (size_t nEntry = nBody + 4; nEntry + 12 <= nBody + nLength;) {
        const size_t nEntryLength = _Le32(szFile, nEntry + 4);
        const std::string szWords = szFile.substr(nEntry + 12, nEntryLength - 4);
        // Rebuilds the form _CueTextList takes, "labl 1 Intro", so that written and read texts
        // compare directly. Cutting at the first NUL drops the terminator.
        vszTexts.push_back(szFile.substr(nEntry, 4) + " " + std::to_string(_Le32(szFile, nEntry + 8)) + " " +
                           szWords.substr(0, szWords.find('\0')));
        nEntry += 8 + nEntryLength + (nEntryLength & 1);
      }
    // An odd chunk is followed by a pad byte its size does not count; without the last term the
    // walk would lose step after it.
    nAt = nBody + nLength + (nLength & 1);
  }
  return vszTexts;
}

// Adds Vorbis comments to the comment block of a FLAC file libsndfile wrote.
void _FlacCommentsAdd(std::string const& a_rszPath, SRawItems const& a_rComments) {
  // The whole file is held in memory because the block grows and everything behind it moves.
  std::string szFile = FileText(a_rszPath);
  ASSERT_EQ(szFile.compare(0, 4, "fLaC"), 0);
  for (size_t nAt = 4; nAt + 4 <= szFile.size();) {
    const unsigned char nHeader = static_cast<unsigned char>(szFile[nAt]);
    // FLAC block lengths are 24 bits with the highest byte first, unlike the little-endian numbers
    // inside the comment block: 00 01 2C is 300.
    const size_t nLength = (static_cast<unsigned char>(szFile[nAt + 1]) << 16) |
                           (static_cast<unsigned char>(szFile[nAt + 2]) << 8) | static_cast<unsigned char>(szFile[nAt + 3]);
    // The low seven bits give the block's type, and 4 is the Vorbis comment block. The top bit
    // marks the last metadata block.
    if ((nHeader & 0x7f) == 4) {
      std::string szBlock = szFile.substr(nAt + 4, nLength);
      // The block starts with the length of the vendor string, the string itself and then the
      // number of comments. With a vendor string of 32 bytes the number is at 4 + 32 = 36.
      const size_t nCountAt = 4 + _Le32(szBlock, 0);
      std::string szCount;
      // The count has to grow along with the entries, or a reader would stop before the added
      // ones.
      _Le32Append(szCount, _Le32(szBlock, nCountAt) + static_cast<uint32_t>(a_rComments.size()));
      szBlock.replace(nCountAt, 4, szCount);
      for (auto const& [rszName, rszValue] : a_rComments) {
        // Each entry is a length and then "name=value", the length counting the equals sign:
        // "ISRC" with a value of 12 characters gives 4 + 1 + 12 = 17.
        _Le32Append(szBlock, static_cast<uint32_t>(rszName.size() + 1 + rszValue.size()));
        szBlock += rszName + "=" + rszValue;
      }
      // The first byte is kept as it was, so the block remains the last one if it was the last.
      // The three length bytes are made anew from the grown block.
      const std::string szHeader = {static_cast<char>(nHeader), static_cast<char>((szBlock.size() >> 16) & 0xff),
                                    static_cast<char>((szBlock.size() >> 8) & 0xff), static_cast<char>(szBlock.size() & 0xff)};
      szFile.replace(nAt, 4 + nLength, szHeader + szBlock);
      FileWrite(a_rszPath, szFile);
      return;
    }
    // Audio frames follow the last metadata block, so walking on would read them as block headers.
    if (nHeader & 0x80) break;
    nAt += 4 + nLength;
  }
  FAIL() << a_rszPath << " holds no comment block";
}

using SCues = SF_CUES_VAR(3);

// Writes half a second of stereo tone tagged with a_rMeta. Strings, broadcast data, cues, loops
// and chunks are all set before the samples, as libsndfile wants chunks set before any audio. It
// returns void because ASSERT_* needs that; a failed one leaves this function but not the test
// that called it.
void _Write(std::string const& a_rszPath, int a_nFormat, SMetadata const& a_rMeta, SRawItems const& a_rRaw) {
  const SAudio audio = Sine(440.0, 0.25, 44100, 0.5, 2);
  SF_INFO info{};
  info.channels = audio.nChannels;
  info.samplerate = audio.nRate;
  info.format = a_nFormat;
  SNDFILE* pFile = sf_open(a_rszPath.c_str(), SFM_WRITE, &info);
  ASSERT_NE(pFile, nullptr) << sf_strerror(nullptr);
  for (auto const& [nType, szText] : a_rMeta.mStrings)
    ASSERT_EQ(sf_set_string(pFile, nType, szText.c_str()), 0) << sf_strerror(pFile);
  if (a_rMeta.bBroadcast) {
    SF_BROADCAST_INFO infoB{};
    // copy() adds no NUL. The zeroed struct ends shorter texts, while one that fills its field has
    // no terminator, which is why _Read uses strnlen.
    a_rMeta.szDescription.copy(infoB.description, sizeof infoB.description);
    a_rMeta.szOriginator.copy(infoB.originator, sizeof infoB.originator);
    // The 64-bit sample count is stored in two halves: 0x1234567890 becomes low 0x34567890 and
    // high 0x12.
    infoB.time_reference_low = static_cast<uint32_t>(a_rMeta.nTimeReference);
    infoB.time_reference_high = static_cast<uint32_t>(a_rMeta.nTimeReference >> 32);
    ASSERT_EQ(sf_command(pFile, SFC_SET_BROADCAST_INFO, &infoB, sizeof infoB), SF_TRUE);
  }
  if (!a_rMeta.vCues.empty()) {
    // SCues has room for three cue points and the loop below does not check, so a case with more
    // needs a larger SCues.
    SCues cues{};
    cues.cue_count = static_cast<uint32_t>(a_rMeta.vCues.size());
    for (size_t i = 0; i < a_rMeta.vCues.size(); ++i) {
      cues.cue_points[i].indx = a_rMeta.vCues[i].nId;
      cues.cue_points[i].position = a_rMeta.vCues[i].nPosition;
      cues.cue_points[i].sample_offset = a_rMeta.vCues[i].nPosition;
      std::memcpy(&cues.cue_points[i].fcc_chunk, "data", 4);
    }
    ASSERT_EQ(sf_command(pFile, SFC_SET_CUE, &cues, sizeof cues), SF_TRUE);
  }
  if (!a_rMeta.vLoops.empty()) {
    SF_INSTRUMENT instrument{};
    instrument.basenote = 60;
    instrument.velocity_hi = 127;
    instrument.key_hi = 127;
    instrument.loop_count = static_cast<int>(a_rMeta.vLoops.size());
    for (size_t i = 0; i < a_rMeta.vLoops.size(); ++i) {
      instrument.loops[i].mode = SF_LOOP_FORWARD;
      instrument.loops[i].start = a_rMeta.vLoops[i].first;
      instrument.loops[i].end = a_rMeta.vLoops[i].second;
    }
    ASSERT_EQ(sf_command(pFile, SFC_SET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
  }
  const bool bFlac = (a_nFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
  // The raw items mean different things by format: for FLAC they are comments, added once the file
  // is closed, otherwise chunks handed to libsndfile here. Cue texts travel as one more chunk, a
  // LIST.
  SRawItems vChunks = bFlac ? SRawItems{} : a_rRaw;
  if (!a_rMeta.vszCueTexts.empty()) vChunks.emplace_back("LIST", _CueTextList(a_rMeta.vszCueTexts));
  for (auto const& [rszId, rszBody] : vChunks) {
    SF_CHUNK_INFO chunk{};
    rszId.copy(chunk.id, 4);
    chunk.id_size = 4;
    chunk.data = const_cast<char*>(rszBody.data());
    // The explicit length keeps bodies with NUL bytes inside whole, as the LIST chunks have.
    chunk.datalen = static_cast<unsigned>(rszBody.size());
    ASSERT_EQ(sf_set_chunk(pFile, &chunk), SF_ERR_NO_ERROR) << sf_strerror(pFile);
  }
  sf_writef_float(pFile, audio.vfSamples.data(), static_cast<sf_count_t>(audio.Frames()));
  sf_close(pFile);
  // Only after sf_close is the file complete on disk and free to be rewritten.
  if (bFlac && !a_rRaw.empty()) _FlacCommentsAdd(a_rszPath, a_rRaw);
}

// Collects what libsndfile reports, plus the cue texts it does not. Raw items are not collected,
// so a case that has them can check them only through the printed line. A file that cannot be
// opened is reported with ADD_FAILURE, since ASSERT_* cannot be used in a function returning a
// value, and yields empty metadata.
SMetadata _Read(std::string const& a_rszPath) {
  SMetadata meta;
  SF_INFO info{};
  SNDFILE* pFile = sf_open(a_rszPath.c_str(), SFM_READ, &info);
  if (!pFile) {
    ADD_FAILURE() << "cannot read " << a_rszPath << ": " << sf_strerror(nullptr);
    return meta;
  }
  for (int nType = SF_STR_FIRST; nType <= SF_STR_LAST; ++nType)
    if (char const* szText = sf_get_string(pFile, nType); szText && *szText) meta.mStrings[nType] = szText;
  SF_BROADCAST_INFO infoB{};
  if (sf_command(pFile, SFC_GET_BROADCAST_INFO, &infoB, sizeof infoB) == SF_TRUE) {
    meta.bBroadcast = true;
    meta.szDescription = std::string(infoB.description, strnlen(infoB.description, sizeof infoB.description));
    meta.szOriginator = std::string(infoB.originator, strnlen(infoB.originator, sizeof infoB.originator));
    // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    meta.nTimeReference = (uint64_t{infoB.time_reference_high} << 32) | infoB.time_reference_low;
  }
  SF_CUES cues{};
  if (sf_command(pFile, SFC_GET_CUE, &cues, sizeof cues) == SF_TRUE)
    for (uint32_t i = 0; i < cues.cue_count; ++i)
      meta.vCues.push_back({cues.cue_points[i].indx, cues.cue_points[i].position});
  SF_INSTRUMENT instrument{};
  if (sf_command(pFile, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE)
    for (int i = 0; i < instrument.loop_count; ++i)
      meta.vLoops.emplace_back(instrument.loops[i].start, instrument.loops[i].end);
  // Only plain WAV files are walked for cue texts; for any other container the list stays empty,
  // and the expected metadata must have it empty too.
  const bool bWav = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
  sf_close(pFile);
  if (bWav) meta.vszCueTexts = _CueTextsRead(a_rszPath);
  return meta;
}

SMetadata _Tags(std::map<int, std::string> a_mStrings) {
  SMetadata meta;
  meta.mStrings = std::move(a_mStrings);
  return meta;
}

SMetadata _Broadcast() {
  SMetadata meta;
  meta.mStrings = {{SF_STR_TITLE, "Scene 12 take 3"}};
  meta.bBroadcast = true;
  meta.szDescription = "Boom, scene 12";
  meta.szOriginator = "Field recorder";
  meta.nTimeReference = 0x1234567890ull;  // past 2^32: both halves matter
  return meta;
}

// All positions lie within the 22050 frames _Write produces. The IDs skip from 2 to 7, so
// renumbering the cues in the output would show.
SMetadata _Markers() {
  SMetadata meta;
  meta.vCues = {{1, 1000}, {2, 11025}, {7, 20000}};
  meta.vLoops = {{4410, 8820}};
  return meta;
}

// Gives a format that holds strings but no markers one item to keep and two to leave out.
SMetadata _TitledMarkers() {
  SMetadata meta = _Markers();
  meta.mStrings[SF_STR_TITLE] = "Loop";
  return meta;
}

// Each text names the ID of a cue in _Markers. The note has several words and an odd size, so it
// also exercises the blanks and the pad byte in the list.
SMetadata _NamedMarkers() {
  SMetadata meta = _Markers();
  meta.vszCueTexts = {"labl 1 Intro", "labl 2 Verse", "note 7 fade out from here"};
  return meta;
}

// Strings, broadcast data, cues and loops together, without cue texts, for outputs that are to
// drop some or all of them.
SMetadata _Everything() {
  SMetadata meta = _Broadcast();
  meta.mStrings[SF_STR_ARTIST] = "Orchestra";
  meta.vCues = _Markers().vCues;
  meta.vLoops = _Markers().vLoops;
  return meta;
}

// One render: the input to make, the options to add and what the output must hold. An empty szLine
// means that the render must not mention metadata at all.
struct SMetadataCase {
  char const* szWhat;
  char const* szIn;
  int nInFormat;
  char const* szOut;
  std::vector<std::string> vszOptions;
  SMetadata in;
  SMetadata expected;
  char const* szLine;  // what the render prints about it
  SRawItems raw = {};  // put into the input besides in
};

std::ostream& operator<<(std::ostream& a_rStream, SMetadataCase const& a_rCase) { return a_rStream << a_rCase.szWhat; }

class MetadataCarried : public ::testing::TestWithParam<SMetadataCase> {};

TEST_P(MetadataCarried, IntoTheOutput) {
  SMetadataCase const& rCase = GetParam();
  CScratchFolder folder;
  _Write(folder / rCase.szIn, rCase.nInFormat, rCase.in, rCase.raw);
  // Checks the input first, so that a mismatch after the render is the render's doing and not that
  // of _Write or libsndfile.
  ASSERT_EQ(_Read(folder / rCase.szIn), rCase.in) << "the test's own file does not hold what it was given";
  std::vector<std::string> vszArgs = {"render", rCase.szIn, rCase.szOut, "-s", "1000 Hz=+3"};
  vszArgs.insert(vszArgs.end(), rCase.vszOptions.begin(), rCase.vszOptions.end());
  const SRun run = GraviqRun(vszArgs, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_EQ(_Read(folder / rCase.szOut), rCase.expected);
  // The newline ties the match to the end of a printed line, so anything listed beyond the
  // expected items fails the case.
  if (*rCase.szLine)
    EXPECT_NE(run.szOut.find(std::string(rCase.szLine) + "\n"), std::string::npos) << run.szOut;
  else
    EXPECT_EQ(run.szOut.find("metadata"), std::string::npos) << run.szOut;
}

const std::map<int, std::string> g_mWavInfo = {{SF_STR_TITLE, "Night drive"}, {SF_STR_ARTIST, "The Examples"},
                                               {SF_STR_COMMENT, "mix 4"},      {SF_STR_COPYRIGHT, "(c) 2026"},
                                               {SF_STR_DATE, "2026-12-01"}};
const std::map<int, std::string> g_mComments = {{SF_STR_TITLE, "Night drive"},
                                                {SF_STR_ARTIST, "The Examples"},
                                                {SF_STR_ALBUM, "Roads"},
                                                {SF_STR_GENRE, "Ambient"},
                                                {SF_STR_TRACKNUMBER, "4"}};

// The time reference 78187493520 in the expected lines is _Broadcast's 0x1234567890 in decimal. In
// the last case the LIST body is built with its length of 20, 4 each for "INFO", "IENG" and the
// size and 8 for the text with its NUL, because a plain C string would end at the first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Formats, MetadataCarried,
    ::testing::Values(
        SMetadataCase{"WAV INFO strings", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.wav", {}, _Tags(g_mWavInfo),
                      _Tags(g_mWavInfo), "metadata kept: title, copyright, artist, comment, date"},
        SMetadataCase{"broadcast chunk with its time reference", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav",
                      {}, _Broadcast(), _Broadcast(), "metadata kept: title, broadcast chunk (time reference 78187493520)"},
        SMetadataCase{"cue points and loops", "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.wav", {}, _Markers(),
                      _Markers(), "metadata kept: 3 cue points, instrument with 1 loop"},
        SMetadataCase{"WAV into AIFF keeps the strings", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.aiff", {},
                      _TitledMarkers(), _Tags({{SF_STR_TITLE, "Loop"}}),
                      "metadata kept: title; metadata the output format cannot hold, left out: 3 cue points, "
                      "instrument with 1 loop"},
        SMetadataCase{"FLAC comments", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out.flac", {}, _Tags(g_mComments),
                      _Tags(g_mComments), "metadata kept: title, artist, album, track number, genre"},
        SMetadataCase{"Vorbis comments", "in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "out.ogg", {}, _Tags(g_mComments),
                      _Tags(g_mComments), "metadata kept: title, artist, album, track number, genre"},
        SMetadataCase{"WAV into FLAC keeps what FLAC holds", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.flac", {},
                      _Everything(), _Tags({{SF_STR_TITLE, "Scene 12 take 3"}, {SF_STR_ARTIST, "Orchestra"}}),
                      "metadata kept: title, artist; metadata the output format cannot hold, left out: broadcast chunk "
                      "(time reference 78187493520), 3 cue points, instrument with 1 loop"},
        SMetadataCase{"stripped", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.wav", {"--strip-metadata"},
                      _Everything(), SMetadata{}, ""},
        SMetadataCase{"cue names", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav", {}, _NamedMarkers(),
                      _NamedMarkers(), "metadata kept: 3 cue points, 3 cue names, instrument with 1 loop"},
        SMetadataCase{"cue names into AIFF", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.aiff", {},
                      _NamedMarkers(), SMetadata{},
                      "metadata the output format cannot hold, left out: 3 cue points, 3 cue names, instrument with "
                      "1 loop"},
        SMetadataCase{"FLAC tags libsndfile skips", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out.flac", {},
                      _Tags(g_mComments), _Tags(g_mComments),
                      "metadata kept: title, artist, album, track number, genre; metadata graviq does not carry, "
                      "left out: ISRC tag, LYRICIST tag",
                      {{"ISRC", "USXYZ2600001"}, {"Lyricist", "A. Writer"}}},
        SMetadataCase{"WAV chunks and INFO fields libsndfile skips", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                      "out.wav", {}, _Tags({{SF_STR_TITLE, "Take 3"}}), _Tags({{SF_STR_TITLE, "Take 3"}}),
                      "metadata kept: title; metadata graviq does not carry, left out: iXML chunk, INFO field IENG",
                      {{"iXML", "<BWFXML><PROJECT>Example</PROJECT></BWFXML>"},
                       // libsndfile pads what it writes to four bytes, and reads no INFO list padded so
                       {"LIST", std::string("INFOIENG\x08\0\0\0Sound 1\0", 20)}}}),
    SCaseName());

}  // namespace
}  // namespace GraviqTest
