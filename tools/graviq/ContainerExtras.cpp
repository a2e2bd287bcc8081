// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContainerExtras.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Graviq {

namespace {

// Chunks, list entries, FLAC blocks and tags looked at, each; a file with
// more is looked at only so far.
constexpr int kMaxEntries = 4096;
constexpr uint64_t kMaxCueTextBytes = 1 << 20;
constexpr size_t kMaxTagName = 64;

uint32_t _Le32(unsigned char const* a_p) {
  return a_p[0] | (a_p[1] << 8) | (a_p[2] << 16) | (uint32_t{a_p[3]} << 24);
}

// Reads only within the file's size, so that no length in the file can send
// a read beyond it.
class CBoundedRead {
 public:
  CBoundedRead(FContainerRead const& a_rfnRead, uint64_t a_nSize) : _rfnRead(a_rfnRead), _nSize(a_nSize) {}
  uint64_t Size() const { return _nSize; }
  bool operator()(uint64_t a_nOffset, void* a_pBuffer, uint64_t a_nBytes) const {
    return a_nBytes <= _nSize && a_nOffset <= _nSize - a_nBytes && _rfnRead(a_nOffset, a_pBuffer, a_nBytes);
  }

 private:
  FContainerRead const& _rfnRead;
  uint64_t _nSize;
};

// A chunk or entry identifier as the user can read it: blanks at its end
// dropped, bytes that are no printable ASCII shown as '?'.
std::string _Printable(char const* a_pText, size_t a_nLength) {
  std::string szText;
  for (size_t i = 0; i < a_nLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(a_pText[i]);
    szText += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  while (!szText.empty() && szText.back() == ' ') szText.pop_back();
  return szText;
}

bool _IdIn(char const* a_pId, std::initializer_list<char const*> a_ids) {
  return std::any_of(a_ids.begin(), a_ids.end(), [&](char const* szId) { return std::memcmp(a_pId, szId, 4) == 0; });
}

void _Note(SContainerExtras& a_rExtras, std::string const& a_rszWhat) {
  if (std::find(a_rExtras.vszUncarried.begin(), a_rExtras.vszUncarried.end(), a_rszWhat) == a_rExtras.vszUncarried.end())
    a_rExtras.vszUncarried.push_back(a_rszWhat);
}

// The chunks libsndfile reads into what a render carries (format, audio,
// INFO strings, the broadcast chunk, cue points, the instrument's loops),
// the ones it writes anew for every file (fact, PEAK) and padding.
bool _WavChunkCarried(char const* a_pId) {
  return _IdIn(a_pId, {"fmt ", "data", "fact", "PEAK", "bext", "cue ", "smpl", "JUNK", "junk", "PAD ", "pad ", "FLLR"});
}

// The INFO fields libsndfile reads into its strings.
bool _InfoFieldCarried(char const* a_pId) {
  return _IdIn(a_pId, {"INAM", "ICOP", "ISFT", "IART", "ICMT", "ICRD", "IPRD", "ITRK", "IGNR"});
}

// The Vorbis comments libsndfile reads from a FLAC file into its strings.
bool _FlacTagCarried(std::string const& a_rszName) {
  for (char const* szName : {"title", "copyright", "software", "artist", "comment", "date", "album", "license",
                             "tracknumber", "genre"})
    if (strcasecmp(a_rszName.c_str(), szName) == 0) return true;
  return false;
}

// Calls a_rfnEntry(id, offset of the body, length of the body) for each
// whole entry of a list between a_nAt and a_nEnd; stops at the first entry
// that does not fit.
template <typename FEntry>
void _ListEntries(CBoundedRead const& a_rRead, uint64_t a_nAt, uint64_t a_nEnd, FEntry const& a_rfnEntry) {
  for (int n = 0; n < kMaxEntries && a_nAt + 8 <= a_nEnd; ++n) {
    unsigned char aHeader[8];
    if (!a_rRead(a_nAt, aHeader, 8)) return;
    const uint64_t nBody = a_nAt + 8, nLength = _Le32(aHeader + 4);
    if (nLength > a_nEnd - nBody) return;
    a_rfnEntry(reinterpret_cast<char const*>(aHeader), nBody, nLength);
    a_nAt = nBody + nLength + (nLength & 1);
  }
}

void _InfoScan(CBoundedRead const& a_rRead, uint64_t a_nAt, uint64_t a_nEnd, SContainerExtras& a_rExtras) {
  _ListEntries(a_rRead, a_nAt, a_nEnd, [&](char const* a_pId, uint64_t, uint64_t) {
    if (!_InfoFieldCarried(a_pId)) _Note(a_rExtras, "INFO field " + _Printable(a_pId, 4));
  });
}

// Keeps the labels, notes and labelled texts whole, each as it stands in the
// file; entries of other kinds are named as left out.
void _CueTextsScan(CBoundedRead const& a_rRead, uint64_t a_nAt, uint64_t a_nEnd, SContainerExtras& a_rExtras) {
  if (a_nEnd - a_nAt > kMaxCueTextBytes) {
    _Note(a_rExtras, "cue texts (a list of more than 1 MiB)");
    return;
  }
  std::string szKept;
  int nKept = 0;
  _ListEntries(a_rRead, a_nAt, a_nEnd, [&](char const* a_pId, uint64_t a_nBody, uint64_t a_nLength) {
    // Each starts with the identifier of its cue point; a labelled text also
    // holds a range, a purpose, a country, a language and a code page.
    const bool bName = _IdIn(a_pId, {"labl", "note"}) && a_nLength >= 4;
    const bool bRange = _IdIn(a_pId, {"ltxt"}) && a_nLength >= 20;
    if (!bName && !bRange) {
      _Note(a_rExtras, "cue list entry " + _Printable(a_pId, 4));
      return;
    }
    std::string szEntry(8 + a_nLength + (a_nLength & 1), '\0');
    std::memcpy(szEntry.data(), a_pId, 4);
    const uint32_t nLength = static_cast<uint32_t>(a_nLength);
    for (size_t i = 0; i < 4; ++i) szEntry[4 + i] = static_cast<char>((nLength >> (8 * i)) & 0xff);
    if (!a_rRead(a_nBody, szEntry.data() + 8, a_nLength)) return;
    szKept += szEntry;
    ++nKept;
  });
  if (nKept == 0) return;
  a_rExtras.szCueTexts = "adtl" + szKept;
  a_rExtras.nCueTexts = nKept;
}

void _WavScan(CBoundedRead const& a_rRead, uint32_t a_nRiffLength, SContainerExtras& a_rExtras) {
  // A stream's header may claim more than there is; the file's end counts.
  const uint64_t nEnd = std::min<uint64_t>(a_rRead.Size(), 8 + uint64_t{a_nRiffLength});
  uint64_t nAt = 12;
  for (int n = 0; n < kMaxEntries && nAt + 8 <= nEnd; ++n) {
    unsigned char aHeader[12];
    if (!a_rRead(nAt, aHeader, 8)) return;
    char const* pId = reinterpret_cast<char const*>(aHeader);
    const uint64_t nBody = nAt + 8, nLength = _Le32(aHeader + 4);
    const uint64_t nBodyEnd = nBody + std::min(nLength, nEnd - nBody);
    if (_IdIn(pId, {"LIST"})) {
      char const* pType = reinterpret_cast<char const*>(aHeader + 8);
      if (nBodyEnd - nBody >= 4 && a_rRead(nBody, aHeader + 8, 4)) {
        if (_IdIn(pType, {"INFO"}))
          _InfoScan(a_rRead, nBody + 4, nBodyEnd, a_rExtras);
        else if (_IdIn(pType, {"adtl"}))
          _CueTextsScan(a_rRead, nBody + 4, nBodyEnd, a_rExtras);
        else
          _Note(a_rExtras, "LIST " + _Printable(pType, 4) + " chunk");
      }
    } else if (!_WavChunkCarried(pId)) {
      _Note(a_rExtras, _Printable(pId, 4) + " chunk");
    }
    if (nLength > nEnd - nBody) return;
    nAt = nBody + nLength + (nLength & 1);
  }
}

void _VorbisCommentScan(CBoundedRead const& a_rRead, uint64_t a_nAt, uint64_t a_nEnd, SContainerExtras& a_rExtras) {
  unsigned char aLength[4];
  if (a_nEnd - a_nAt < 8 || !a_rRead(a_nAt, aLength, 4)) return;
  const uint64_t nVendor = _Le32(aLength);
  if (nVendor > a_nEnd - a_nAt - 8 || !a_rRead(a_nAt + 4 + nVendor, aLength, 4)) return;
  const uint32_t nCount = _Le32(aLength);
  a_nAt += 8 + nVendor;
  for (uint32_t i = 0; i < nCount && i < kMaxEntries && a_nEnd - a_nAt >= 4; ++i) {
    if (!a_rRead(a_nAt, aLength, 4)) return;
    const uint64_t nLength = _Le32(aLength);
    a_nAt += 4;
    if (nLength > a_nEnd - a_nAt) return;
    char aName[kMaxTagName + 1];
    const size_t nRead = static_cast<size_t>(std::min<uint64_t>(nLength, sizeof aName));
    if (!a_rRead(a_nAt, aName, nRead)) return;
    a_nAt += nLength;
    char const* pEquals = static_cast<char const*>(std::memchr(aName, '=', nRead));
    if (!pEquals) continue;  // no comment, or a name too long for any tag
    std::string szName = _Printable(aName, static_cast<size_t>(pEquals - aName));
    if (szName.empty() || _FlacTagCarried(szName)) continue;
    for (char& c : szName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    _Note(a_rExtras, szName + " tag");
  }
}

void _FlacScan(CBoundedRead const& a_rRead, uint64_t a_nAt, SContainerExtras& a_rExtras) {
  a_nAt += 4;  // "fLaC"
  for (int n = 0; n < kMaxEntries && a_nAt + 4 <= a_rRead.Size(); ++n) {
    unsigned char aHeader[4];
    if (!a_rRead(a_nAt, aHeader, 4)) return;
    const int nType = aHeader[0] & 0x7f;
    const uint64_t nBody = a_nAt + 4, nLength = (aHeader[1] << 16) | (aHeader[2] << 8) | aHeader[3];
    if (nType == 127 || nLength > a_rRead.Size() - nBody) return;
    switch (nType) {
      case 0:  // stream information
      case 1:  // padding
      case 3:  // seek table
        break;
      case 2:
        _Note(a_rExtras, "FLAC application block");
        break;
      case 4:
        _VorbisCommentScan(a_rRead, nBody, nBody + nLength, a_rExtras);
        break;
      case 5:
        _Note(a_rExtras, "FLAC cue sheet");
        break;
      case 6:
        _Note(a_rExtras, "picture");
        break;
      default:
        _Note(a_rExtras, "FLAC block of type " + std::to_string(nType));
    }
    if (aHeader[0] & 0x80) return;  // the last one
    a_nAt = nBody + nLength;
  }
}

// Where "fLaC" starts: 0, or after an ID3v2 tag in front of it.
bool _FlacStart(CBoundedRead const& a_rRead, uint64_t& a_rnStart, SContainerExtras& a_rExtras) {
  unsigned char aHead[10];
  if (!a_rRead(0, aHead, 4)) return false;
  a_rnStart = 0;
  if (std::memcmp(aHead, "ID3", 3) == 0) {
    if (!a_rRead(0, aHead, 10)) return false;
    // A size of four 7-bit bytes; a footer of 10 bytes when flagged.
    a_rnStart = 10 + ((aHead[6] & 0x7fu) << 21 | (aHead[7] & 0x7fu) << 14 | (aHead[8] & 0x7fu) << 7 | (aHead[9] & 0x7fu)) +
                ((aHead[5] & 0x10) ? 10 : 0);
    if (!a_rRead(a_rnStart, aHead, 4)) return false;
  }
  if (std::memcmp(aHead, "fLaC", 4) != 0) return false;
  if (a_rnStart > 0) _Note(a_rExtras, "ID3v2 tag");
  return true;
}

}  // namespace

SContainerExtras ContainerExtrasScan(FContainerRead const& a_rfnRead, uint64_t a_nFileSize) {
  SContainerExtras extras;
  const CBoundedRead read(a_rfnRead, a_nFileSize);
  unsigned char aHead[12];
  uint64_t nFlacStart = 0;
  if (read(0, aHead, 12) && std::memcmp(aHead, "RIFF", 4) == 0 && std::memcmp(aHead + 8, "WAVE", 4) == 0)
    _WavScan(read, _Le32(aHead + 4), extras);
  else if (_FlacStart(read, nFlacStart, extras))
    _FlacScan(read, nFlacStart, extras);
  return extras;
}

}  // namespace Graviq
