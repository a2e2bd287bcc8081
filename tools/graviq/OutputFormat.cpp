// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "OutputTarget.h"
#include "ParamModel.h"
#include "ToolError.h"
#include "WavStream.h"

namespace Graviq {

namespace {

// Decides the libsndfile format number an output gets: container, encoding and sometimes byte
// order, combined with or. AudioFormatChoose takes the container from --format, else from the
// target's extension, else from the input, and the encoding from the user or from _EncodingChoose.
// A stream is then tried on a scratch file and on a pipe, while a file has its length checked and
// may turn from WAV into RF64. The known extensions are asked of the linked libsndfile once and
// kept. The last functions deal with outputs that hold no frames.
struct SContainer {
  std::string szName;  // the extension, also the --format name
  int nContainer;
  int nEncoding;  // the codec the extension stands for (.mp3, .opus), else 0
};

// The table built from these serves twice, as the names --encoding accepts and as the order of
// fallback, so moving an entry changes default outputs.
struct SEncoding {
  char const* szName;
  int nEncoding;
};

// In the order tried when neither the user nor the input decides.
SEncoding const g_aEncodings[] = {
    {"pcm24", SF_FORMAT_PCM_24},   {"float", SF_FORMAT_FLOAT},     {"pcm16", SF_FORMAT_PCM_16},
    {"pcm32", SF_FORMAT_PCM_32},   {"double", SF_FORMAT_DOUBLE},   {"pcms8", SF_FORMAT_PCM_S8},
    {"pcmu8", SF_FORMAT_PCM_U8},   {"vorbis", SF_FORMAT_VORBIS},   {"opus", SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG_LAYER_III}, {"alac24", SF_FORMAT_ALAC_24}, {"alac16", SF_FORMAT_ALAC_16},
    {"ulaw", SF_FORMAT_ULAW},      {"alaw", SF_FORMAT_ALAW},       {"ima-adpcm", SF_FORMAT_IMA_ADPCM},
    {"ms-adpcm", SF_FORMAT_MS_ADPCM},
};

SF_FORMAT_INFO _FormatInfo(int a_nCommand, int a_nIndex) {
  SF_FORMAT_INFO info{};
  // libsndfile takes the index in the format field and overwrites it with the format found there.
  // If the query fails, the zeroed extension stays null and the caller skips the entry.
  info.format = a_nIndex;
  sf_command(nullptr, a_nCommand, &info, sizeof info);
  return info;
}

int _FormatCount(int a_nCommand) {
  // Stays 0 when the query fails, so the loops over formats do not run.
  int nCount = 0;
  sf_command(nullptr, a_nCommand, &nCount, sizeof nCount);
  return nCount;
}

// Asks whether the combination is allowed on paper; nothing is opened, which is what _Opens and
// _FileRefusal add.
bool _Valid(int a_nFormat, int a_nChannels, int a_nRate) {
  SF_INFO info{};
  info.format = a_nFormat;
  info.channels = a_nChannels;
  info.samplerate = a_nRate;
  return sf_format_check(&info) != 0;
}

// Some formats libsndfile only reads.
bool _Writable(int a_nContainer) {
  // Two layouts are tried, stereo at 48000 Hz and mono at 8000 Hz, so a container with narrow
  // limits still counts if it takes either.
  for (SEncoding const& rEncoding : g_aEncodings)
    if (_Valid(a_nContainer | rEncoding.nEncoding, 2, 48000) || _Valid(a_nContainer | rEncoding.nEncoding, 1, 8000))
      return true;
  return false;
}

// Every extension this libsndfile writes: its major formats (the first one
// with an extension wins it: .wav is Microsoft's) and its simple formats,
// which add the codec extensions (.mp3, .opus, .ogg) where it was built
// with them.
std::vector<SContainer> const& _Containers() {
  // Built on first use and unchanged afterwards, so the pointers _ContainerFind returns stay valid
  // for the whole run.
  static const std::vector<SContainer> vContainers = [] {
    std::vector<SContainer> vKnown;
    auto fnAdd = [&vKnown](std::string const& a_rszName, int a_nContainer, int a_nEncoding) {
      // The first entry under a name wins, so the order of the calls below decides what an
      // extension means.
      for (SContainer const& rKnown : vKnown)
        if (rKnown.szName == a_rszName) return;
      if (!_Writable(a_nContainer)) return;
      vKnown.push_back({a_rszName, a_nContainer, a_nEncoding});
    };
    const int nMajors = _FormatCount(SFC_GET_FORMAT_MAJOR_COUNT);
    for (int i = 0; i < nMajors; ++i) {
      const SF_FORMAT_INFO info = _FormatInfo(SFC_GET_FORMAT_MAJOR, i);
      if (info.extension) fnAdd(info.extension, info.format & SF_FORMAT_TYPEMASK, 0);
    }
    const int nSimple = _FormatCount(SFC_GET_SIMPLE_FORMAT_COUNT);
    for (int i = 0; i < nSimple; ++i) {
      const SF_FORMAT_INFO info = _FormatInfo(SFC_GET_SIMPLE_FORMAT, i);
      const int nContainer = info.format & SF_FORMAT_TYPEMASK, nEncoding = info.format & SF_FORMAT_SUBMASK;
      const bool bCodec = nEncoding == SF_FORMAT_VORBIS || nEncoding == SF_FORMAT_OPUS ||
                          nEncoding == SF_FORMAT_MPEG_LAYER_III;
      // For ordinary encodings the extension fixes the container alone and 0 is stored; for the
      // three codecs it fixes the encoding too. RAW entries are passed over here and can enter
      // only as a major format.
      if (info.extension && nContainer != SF_FORMAT_RAW) fnAdd(info.extension, nContainer, bCodec ? nEncoding : 0);
    }
    // A second spelling for the AIFF container; fnAdd ignores it if the name is already known.
    fnAdd("aif", SF_FORMAT_AIFF, 0);
    return vKnown;
  }();
  return vContainers;
}

std::string _KnownNames() {
  std::string szNames;
  for (SContainer const& rKnown : _Containers()) szNames += (szNames.empty() ? "" : ", ") + rKnown.szName;
  return szNames;
}

// Returns null for an unknown name, which callers turn into a misuse error listing the known ones.
SContainer const* _ContainerFind(std::string const& a_rszName) {
  const std::string szName = TextCanonical(a_rszName);
  for (SContainer const& rKnown : _Containers())
    if (szName == rKnown.szName) return &rKnown;
  return nullptr;
}

int _EncodingFind(std::string const& a_rszName) {
  const std::string szName = TextCanonical(a_rszName);
  for (SEncoding const& rEncoding : g_aEncodings)
    if (szName == rEncoding.szName) return rEncoding.nEncoding;
  // No entry of the table has the value 0, so it can stand for "not found".
  return 0;
}

std::string _ContainerName(int a_nContainer) {
  SF_FORMAT_INFO info{};
  info.format = a_nContainer;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name) return info.name;
  return "this format";
}

std::string _EncodedName(int a_nContainer, int a_nEncoding) {
  // An encoding of 0 matches nothing and leaves the container's name alone, as when no codec is
  // implied.
  for (SEncoding const& rEncoding : g_aEncodings)
    if (a_nEncoding && rEncoding.nEncoding == a_nEncoding) return _ContainerName(a_nContainer) + " " + rEncoding.szName;
  return _ContainerName(a_nContainer);
}

// Whether libsndfile opens a writer for the format: sf_format_check passes
// some pairs its writers then refuse (MP3 in WAV). Asked of a sink that
// keeps nothing.
bool _Opens(int a_nFormat, int a_nChannels, int a_nRate) {
  struct SSink {
    sf_count_t nPosition = 0, nLength = 0;
  } sink;
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* a_pSink) { return static_cast<SSink*>(a_pSink)->nLength; };
  io.seek = [](sf_count_t a_nOffset, int a_nWhence, void* a_pSink) {
    SSink& rSink = *static_cast<SSink*>(a_pSink);
    // From position 100, SEEK_CUR with -30 gives 70. Results below zero become 0, and a position
    // past the end is allowed without changing the length.
    const sf_count_t nBase = a_nWhence == SEEK_SET ? 0 : a_nWhence == SEEK_CUR ? rSink.nPosition : rSink.nLength;
    rSink.nPosition = std::max<sf_count_t>(0, nBase + a_nOffset);
    return rSink.nPosition;
  };
  io.read = [](void*, sf_count_t, void*) { return sf_count_t{0}; };
  io.write = [](void const*, sf_count_t a_nBytes, void* a_pSink) {
    SSink& rSink = *static_cast<SSink*>(a_pSink);
    rSink.nPosition += a_nBytes;
    // The length is the furthest point written: with 1000 bytes written, going back to 0 and
    // writing 44 moves the position to 44 and leaves the length at 1000.
    rSink.nLength = std::max(rSink.nLength, rSink.nPosition);
    return a_nBytes;
  };
  io.tell = [](void* a_pSink) { return static_cast<SSink*>(a_pSink)->nPosition; };
  SF_INFO info{};
  info.format = a_nFormat;
  info.channels = a_nChannels;
  info.samplerate = a_nRate;
  SNDFILE* pProbe = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  // Closing may still write through the callbacks, so the sink must outlive this call. Afterwards
  // the pointer is merely compared with null.
  if (pProbe) sf_close(pProbe);
  return pProbe != nullptr;
}

// Returns a complete format, not just an encoding, or 0 when nothing fits. An implied codec is
// final; otherwise the input's encoding is tried before the table.
int _EncodingChoose(int a_nContainer, int a_nImplied, int a_nInputFormat, int a_nChannels, int a_nRate) {
  // An .opus file holds Opus or nothing: at a rate Opus does not take, it is refused.
  if (a_nImplied) return _Valid(a_nContainer | a_nImplied, a_nChannels, a_nRate) ? a_nContainer | a_nImplied : 0;
  const int nInputEncoding = a_nInputFormat & SF_FORMAT_SUBMASK;
  // Byte order is kept when the container stays the same; in another container it is left to
  // libsndfile's default.
  const int nKeepEndian = a_nContainer == (a_nInputFormat & SF_FORMAT_TYPEMASK) ? (a_nInputFormat & SF_FORMAT_ENDMASK) : 0;
  const int nKept = a_nContainer | nInputEncoding | nKeepEndian;
  // When this fails the table decides: a mu-law WAV going to FLAC cannot keep its encoding and
  // gets pcm24, the first entry FLAC takes.
  if (_Valid(nKept, a_nChannels, a_nRate) && _Opens(nKept, a_nChannels, a_nRate)) return nKept;
  // The input's encoding does not exist here: 24 bits where the format holds
  // them, else floats, else the first the format takes.
  for (SEncoding const& rEncoding : g_aEncodings)
    if (_Valid(a_nContainer | rEncoding.nEncoding, a_nChannels, a_nRate)) return a_nContainer | rEncoding.nEncoding;
  return 0;
}

std::string _EncodingName(int a_nEncoding) {
  SF_FORMAT_INFO info{};
  info.format = a_nEncoding;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name) return info.name;
  return "its encoding";
}

// Whether libsndfile writes the format into a pipe: it refuses the formats
// whose header it must seek back to finish. Asked of a pipe of our own.
// WAV goes with placeholder lengths instead (WavStream.h).
bool _Streams(int a_nFormat, int a_nChannels, int a_nRate) {
  if (WavStreamable(a_nFormat)) return true;
  int aPipe[2];
  // Non-blocking, because nobody reads from the pipe and a header larger than its buffer would
  // otherwise hang the probe. If no pipe can be made, the format counts as not streamable.
  if (pipe2(aPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  SF_INFO info{};
  info.format = a_nFormat;
  info.channels = a_nChannels;
  info.samplerate = a_nRate;
  SNDFILE* pProbe = sf_open_fd(aPipe[1], SFM_WRITE, &info, SF_FALSE);
  if (pProbe) sf_close(pProbe);
  // The reading end closes after sf_close, since a write to a pipe without a reader raises
  // SIGPIPE. SF_FALSE left the writing end open, so it is closed here as well.
  close(aPipe[0]);
  close(aPipe[1]);
  return pProbe != nullptr;
}

std::string _StreamingNames(int a_nChannels, int a_nRate) {
  std::string szNames;
  for (SContainer const& rKnown : _Containers()) {
    // An input format of 0 means there is no encoding to preserve, so the list shows what each
    // container would get by default.
    const int nFormat = _EncodingChoose(rKnown.nContainer, rKnown.nEncoding, 0, a_nChannels, a_nRate);
    if (nFormat && _Streams(nFormat, a_nChannels, a_nRate)) szNames += (szNames.empty() ? "" : ", ") + rKnown.szName;
  }
  return szNames;
}

// Sizes feed an estimate made before rendering, so a compressed encoding is counted as if it were
// 16-bit.
double _BytesPerSample(int a_nEncoding) {
  switch (a_nEncoding) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW: return 1.0;
    case SF_FORMAT_PCM_16: return 2.0;
    case SF_FORMAT_PCM_24: return 3.0;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 4.0;
    case SF_FORMAT_DOUBLE: return 8.0;
    default: return 2.0;  // the compressed encodings take less
  }
}

// Where 32-bit chunk sizes end, less room for the header and its metadata.
// GRAVIQ_TEST_SIZE_LIMIT replaces it so that tests see the decision made on
// small files.
double _SizeLimit() {
  if (char const* szLimit = std::getenv("GRAVIQ_TEST_SIZE_LIMIT"); szLimit && *szLimit) return std::atof(szLimit);
  // Gives 4293918719 bytes. It is a double like the sizes compared with it.
  return 4294967295.0 - 1048576.0;
}

// Containers not listed are held to the limit. WAV is absent because _LengthFitted turns it into
// RF64 before AudioLengthCheck can refuse it.
bool _SizesUnlimited(int a_nContainer) {
  switch (a_nContainer) {
    case SF_FORMAT_RAW: case SF_FORMAT_W64: case SF_FORMAT_CAF: case SF_FORMAT_RF64: case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG: case SF_FORMAT_MPEG: return true;
    default: return false;
  }
}

double _Bytes(int a_nFormat, int a_nChannels, sf_count_t a_nFrames) {
  // Converted to double first, so a huge frame count cannot overflow. Ten minutes of stereo pcm24
  // at 48000 Hz are 28800000 * 2 * 3 = 172800000 bytes.
  return static_cast<double>(a_nFrames) * a_nChannels * _BytesPerSample(a_nFormat & SF_FORMAT_SUBMASK);
}

int _LengthFitted(int a_nFormat, int a_nChannels, sf_count_t a_nFrames, std::string const& a_rszTarget) {
  const int nContainer = a_nFormat & SF_FORMAT_TYPEMASK;
  const bool bWav = nContainer == SF_FORMAT_WAV || nContainer == SF_FORMAT_WAVEX;
  // Without a known length WAV becomes RF64 in case the render grows too large; other containers
  // go ahead unmeasured.
  if (!AudioLengthKnown(a_nFrames)) return bWav ? SF_FORMAT_RF64 | (a_nFormat & SF_FORMAT_SUBMASK) : a_nFormat;
  // Stereo pcm24 at 48000 Hz takes 288000 bytes a second, so the switch comes after about 14909
  // seconds, a little over four hours. The encoding is kept and the byte order bits are dropped.
  if (bWav && _Bytes(a_nFormat, a_nChannels, a_nFrames) > _SizeLimit())
    return SF_FORMAT_RF64 | (a_nFormat & SF_FORMAT_SUBMASK);
  AudioLengthCheck(a_nFormat, a_nChannels, a_nFrames, a_rszTarget);
  return a_nFormat;
}

}  // namespace

// Why libsndfile refuses to write the format into a file, or empty when it
// does not: some refuse only when opened (Opus at rates it does not take).
std::string _FileRefusal(int a_nFormat, int a_nChannels, int a_nRate) {
  std::FILE* pProbe = std::tmpfile();
  // Without a scratch file nothing can be learnt, so the format is taken as accepted.
  if (!pProbe) return "";
  SF_INFO info{};
  info.format = a_nFormat;
  info.channels = a_nChannels;
  info.samplerate = a_nRate;
  SNDFILE* pFile = sf_open_fd(fileno(pProbe), SFM_WRITE, &info, SF_FALSE);
  // With a null handle sf_strerror describes the last failed open, so it is read before anything
  // else is opened.
  const std::string szRefusal = pFile ? "" : sf_strerror(nullptr);
  if (pFile) sf_close(pFile);
  std::fclose(pProbe);
  return szRefusal;
}

// Zero frames is a known length. Negative counts, and those from 2^55 - 1 upward, are taken as
// unknown.
bool AudioLengthKnown(sf_count_t a_nFrames) { return a_nFrames >= 0 && a_nFrames < (SF_COUNT_MAX >> 8); }

void AudioLengthCheck(int a_nFormat, int a_nChannels, sf_count_t a_nFrames, std::string const& a_rszTarget) {
  const int nContainer = a_nFormat & SF_FORMAT_TYPEMASK;
  const double fBytes = _Bytes(a_nFormat, a_nChannels, a_nFrames);
  if (_SizesUnlimited(nContainer) || fBytes <= _SizeLimit()) return;
  // Megabytes here are millions of bytes, rounded up: 5000000001 bytes are reported as 5001 MB.
  throw CToolError("cannot write " + a_rszTarget + ": " + std::to_string(static_cast<long long>(std::ceil(fBytes / 1e6))) +
                   " MB of audio do not fit into " + _ContainerName(nContainer) +
                   ", whose sizes end at 4 GiB; choose wav (written as RF64), w64, caf, flac or rf64");
}

std::string EncodingNote(int a_nInputFormat, int a_nOutputFormat, std::string const& a_rszEncoding) {
  const int nInputEncoding = a_nInputFormat & SF_FORMAT_SUBMASK, nOutputEncoding = a_nOutputFormat & SF_FORMAT_SUBMASK;
  const bool bCodec = nOutputEncoding == SF_FORMAT_VORBIS || nOutputEncoding == SF_FORMAT_OPUS ||
                      nOutputEncoding == SF_FORMAT_MPEG_LAYER_III;
  // Silent when the user named the encoding, when it did not change, or when the output is a
  // codec. What remains is a fallback the user did not ask for, such as mu-law turned into pcm24
  // for FLAC.
  if (!a_rszEncoding.empty() || nOutputEncoding == nInputEncoding || bCodec) return "";
  return "encoding: " + _EncodingName(nOutputEncoding) + ", as " + _ContainerName(a_nOutputFormat & SF_FORMAT_TYPEMASK) +
         " does not hold the input's " + _EncodingName(nInputEncoding);
}

// Names and pairings the user got wrong raise a MisuseError; an output that cannot be written as
// asked raises a CToolError. --format outranks the extension, and --encoding outranks the codec an
// extension implies.
int AudioFormatChoose(int a_nInputFormat, int a_nChannels, int a_nRate, std::string const& a_rszTarget,
                      std::string const& a_rszFormat, std::string const& a_rszEncoding, sf_count_t a_nFrames) {
  // These defaults survive for standard output and for a name without an extension, which then
  // follow the input's container.
  int nContainer = a_nInputFormat & SF_FORMAT_TYPEMASK, nImplied = 0;
  if (!a_rszFormat.empty()) {
    SContainer const* pKnown = _ContainerFind(a_rszFormat);
    if (!pKnown) throw MisuseError("--format: unknown format \"" + a_rszFormat + "\" (" + _KnownNames() + ")");
    nContainer = pKnown->nContainer;
    nImplied = pKnown->nEncoding;
  } else if (a_rszTarget != "-") {
    std::string szExtension = std::filesystem::path(a_rszTarget).extension().string();
    if (!szExtension.empty()) {
      // Drops the dot: "mix.final.wav" gives ".wav" and then "wav". A name ending in a bare dot
      // leaves an empty text, which matches no container and is refused.
      szExtension.erase(0, 1);
      SContainer const* pKnown = _ContainerFind(szExtension);
      if (!pKnown)
        throw MisuseError("cannot tell the format of " + a_rszTarget + " from its extension; name it with --format (" +
                          _KnownNames() + ")");
      nContainer = pKnown->nContainer;
      nImplied = pKnown->nEncoding;
    }
  }

  int nFormat = 0;
  if (!a_rszEncoding.empty()) {
    const int nEncoding = _EncodingFind(a_rszEncoding);
    if (!nEncoding) {
      std::string szNames;
      for (SEncoding const& rEncoding : g_aEncodings) szNames += (szNames.empty() ? "" : ", ") + std::string(rEncoding.szName);
      throw MisuseError("--encoding: unknown encoding \"" + a_rszEncoding + "\" (" + szNames + ")");
    }
    // An explicit encoding has no fallback: if the container does not take it, the user is told
    // instead of getting another.
    if (!_Valid(nContainer | nEncoding, a_nChannels, a_nRate))
      throw MisuseError("--encoding: the output format does not take " + a_rszEncoding);
    nFormat = nContainer | nEncoding;
  } else {
    nFormat = _EncodingChoose(nContainer, nImplied, a_nInputFormat, a_nChannels, a_nRate);
    if (!nFormat)
      throw CToolError("cannot write " + a_rszTarget + ": " + _EncodedName(nContainer, nImplied) + " does not take " +
                       std::to_string(a_nChannels) + " channels at " + std::to_string(a_nRate) + " Hz");
  }

  if (OutputTargetResolve(a_rszTarget).eKind == eOutputKind::kStream) {
    // Asked before _Streams, so a format refused even in a plain file gets libsndfile's own reason
    // instead of the advice about streaming.
    if (const std::string szRefusal = _FileRefusal(nFormat, a_nChannels, a_nRate); !szRefusal.empty())
      throw CToolError("cannot write " + a_rszTarget + ": " + szRefusal);
    if (!_Streams(nFormat, a_nChannels, a_nRate))
      throw CToolError("cannot write " + a_rszTarget + ": " + _ContainerName(nContainer) +
                       " cannot be streamed (its header is finished by seeking back); choose a format that streams "
                       "with --format (" + _StreamingNames(a_nChannels, a_nRate) + ")");
    // Streams skip the length check, so WAV is not changed to RF64 here.
    return nFormat;
  }
  return _LengthFitted(nFormat, a_nChannels, a_nFrames, a_rszTarget);
}

std::string FormatName(int a_nFormat) {
  // Both masks leave out byte order, so little-endian and big-endian variants get the same name.
  return _EncodedName(a_nFormat & SF_FORMAT_TYPEMASK, a_nFormat & SF_FORMAT_SUBMASK);
}

namespace {

bool _ReadableFrom(int a_nDescriptor) {
  // Writing left the position at the end, so it goes back to the start before libsndfile looks for
  // a header. A descriptor that cannot seek counts as unreadable.
  if (lseek(a_nDescriptor, 0, SEEK_SET) != 0) return false;
  SF_INFO info{};
  SNDFILE* pFile = sf_open_fd(a_nDescriptor, SFM_READ, &info, SF_FALSE);
  if (pFile) sf_close(pFile);
  return pFile != nullptr;
}

}  // namespace

// Meant for a file that received no samples, and has to run before sf_close while the handle still
// exists.
void EmptyHeaderWrite(SNDFILE* a_pFile, int a_nFormat) {
  // FLAC's encoder starts its stream with the first samples. An Ogg asked
  // the same is one libsndfile no longer reads.
  if ((a_nFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) sf_command(a_pFile, SFC_UPDATE_HEADER_NOW, nullptr, 0);
}

bool EmptyFileReadable(int a_nFormat, int a_nChannels, int a_nRate, int a_nWritten) {
  // An MP3 of no frames is a lone Xing info frame: libsndfile reads it back,
  // other decoders (ffmpeg) take it for a broken stream.
  if ((a_nFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) return false;
  // A descriptor of 0 or more names a finished file to test directly, moving its position. A
  // negative one means a trial file with the same settings is written and read back.
  if (a_nWritten >= 0) return _ReadableFrom(a_nWritten);
  std::FILE* pProbe = std::tmpfile();
  // Without a scratch file the answer is yes, so a missing temporary folder does not by itself
  // condemn the format.
  if (!pProbe) return true;
  SF_INFO info{};
  info.format = a_nFormat;
  info.channels = a_nChannels;
  info.samplerate = a_nRate;
  bool bReadable = false;
  if (SNDFILE* pFile = sf_open_fd(fileno(pProbe), SFM_WRITE, &info, SF_FALSE)) {
    EmptyHeaderWrite(pFile, a_nFormat);
    // Closing completes the header, so it must precede the reading. SF_FALSE leaves the descriptor
    // open for that and for fclose.
    sf_close(pFile);
    bReadable = _ReadableFrom(fileno(pProbe));
  }
  std::fclose(pProbe);
  return bReadable;
}

}  // namespace Graviq
