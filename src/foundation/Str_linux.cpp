// SPDX-License-Identifier: GPL-3.0-or-later
// Code-page conversions. Only UTF-8 exists here; the codec follows RFC 3629
// strictly and is written out by hand because the standard library's
// converters are deprecated.

#include <cstdint>
#include <stdexcept>

#include "foundation/Assert.h"
#include "foundation/Str.h"

namespace Mavix {

namespace {

// Converts between UTF-8 bytes and wide characters, throwing on malformed input instead of
// substituting a character. Decoding classifies each lead byte, checks the following bytes against
// the allowed ranges, gathers the bits and emits one or two UTF-16 units. Encoding takes each wide
// character as a whole code point and emits one to four bytes. Both directions check the requested
// code page first.
constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLastSurrogate = 0xDFFF;

[[noreturn]] void _ThrowFromBytesError() {
  throw std::range_error("wstring_convert: from_bytes error");
}

[[noreturn]] void _ThrowToBytesError() {
  throw std::range_error("wstring_convert: to_bytes error");
}

// UTF8 is the one value that returns early. The other listed values meet an assertion naming the
// code page, then the one naming the conversion.
void _AssertUTF8(eCodePage a_eCodePage, const char* a_szConversion) {
  switch (a_eCodePage) {
    case eCodePage::UTF8:
      return;
    case eCodePage::Active:
      MAVIX_ASSERT_TEXT(false, "eCodePage::Active");
      break;
    case eCodePage::UTF7:
      MAVIX_ASSERT_TEXT(false, "eCodePage::UTF7");
      break;
    case eCodePage::W1251:
      MAVIX_ASSERT_TEXT(false, "eCodePage::W1251");
      break;
  }
  MAVIX_ASSERT_TEXT(false, a_szConversion);
}

// The range that the byte after a lead byte may take; the tighter ranges
// behind 0xE0, 0xED, 0xF0 and 0xF4 shut out overlong forms, encoded
// surrogates and values above U+10FFFF.
struct SLeadByte {
  // Number of bytes that follow the lead byte, 1 to 3.
  int nContinuations;
  // Payload bits of the lead byte, the top of the code point.
  uint32_t nInitialBits;
  uint8_t nSecondMin;
  uint8_t nSecondMax;
};

// Refuses 0x80 to 0xC1 and everything from 0xF5 up. ASCII is refused too, so the caller has to
// handle it beforehand.
bool _ReadLeadByte(uint8_t a_nByte, SLeadByte& a_rLead) {
  if (a_nByte >= 0xC2 && a_nByte <= 0xDF) {
    a_rLead = {1, a_nByte & 0x1Fu, 0x80, 0xBF};
  } else if (a_nByte >= 0xE0 && a_nByte <= 0xEF) {
    // E0 9F BF would spell U+07FF, which fits in two bytes.
    const uint8_t nMin = a_nByte == 0xE0 ? 0xA0 : 0x80;
    // ED A0 80 would spell the surrogate U+D800.
    const uint8_t nMax = a_nByte == 0xED ? 0x9F : 0xBF;
    a_rLead = {2, a_nByte & 0x0Fu, nMin, nMax};
  } else if (a_nByte >= 0xF0 && a_nByte <= 0xF4) {
    // F0 8F BF BF would spell U+FFFF, which fits in three bytes.
    const uint8_t nMin = a_nByte == 0xF0 ? 0x90 : 0x80;
    // F4 90 80 80 would spell U+110000.
    const uint8_t nMax = a_nByte == 0xF4 ? 0x8F : 0xBF;
    a_rLead = {3, a_nByte & 0x07u, nMin, nMax};
  } else {
    return false;
  }
  return true;
}

void _AppendUTF16Units(std::wstring& a_rszOut, uint32_t a_nCodePoint) {
  if (a_nCodePoint <= 0xFFFF) {
    a_rszOut.push_back(static_cast<wchar_t>(a_nCodePoint));
    return;
  }
  // The offset has 20 bits, ten for each unit. U+1F600 has offset 0xF600 and becomes D83D DE00.
  const uint32_t nOffset = a_nCodePoint - 0x10000;
  a_rszOut.push_back(static_cast<wchar_t>(0xD800 + (nOffset >> 10)));
  a_rszOut.push_back(static_cast<wchar_t>(0xDC00 + (nOffset & 0x3FF)));
}

// Expects a code point already checked by the caller. U+20AC takes the three-byte branch and gives
// E2 82 AC.
void _AppendUTF8Bytes(std::string& a_rszOut, uint32_t a_nCodePoint) {
  auto push = [&a_rszOut](uint32_t a_nByte) { a_rszOut.push_back(static_cast<char>(a_nByte)); };
  if (a_nCodePoint < 0x80) {
    push(a_nCodePoint);
  } else if (a_nCodePoint < 0x800) {
    push(0xC0 | (a_nCodePoint >> 6));
    push(0x80 | (a_nCodePoint & 0x3F));
  } else if (a_nCodePoint < 0x10000) {
    push(0xE0 | (a_nCodePoint >> 12));
    push(0x80 | ((a_nCodePoint >> 6) & 0x3F));
    push(0x80 | (a_nCodePoint & 0x3F));
  } else {
    push(0xF0 | (a_nCodePoint >> 18));
    push(0x80 | ((a_nCodePoint >> 12) & 0x3F));
    push(0x80 | ((a_nCodePoint >> 6) & 0x3F));
    push(0x80 | (a_nCodePoint & 0x3F));
  }
}

}  // namespace

StrW StrA::ToW(eCodePage a_eCodePage) const {
  _AssertUTF8(a_eCodePage, "Mavix::StrA::ToW()");
  StrW szWide;
  // Enough for any input: a sequence never yields more units than it has bytes.
  szWide.reserve(size());
  const size_t cbText = size();
  for (size_t i = 0; i < cbText;) {
    const auto nByte = static_cast<uint8_t>((*this)[i++]);
    if (nByte < 0x80) {
      szWide.push_back(static_cast<wchar_t>(nByte));
      continue;
    }
    SLeadByte lead{};
    if (!_ReadLeadByte(nByte, lead)) _ThrowFromBytesError();
    uint32_t nCodePoint = lead.nInitialBits;
    for (int nContinuation = 0; nContinuation < lead.nContinuations; ++nContinuation) {
      // The text ends in the middle of a sequence.
      if (i >= cbText) _ThrowFromBytesError();
      const auto nNext = static_cast<uint8_t>((*this)[i++]);
      // Only the first following byte has a range that depends on the lead byte.
      const uint8_t nMin = nContinuation == 0 ? lead.nSecondMin : 0x80;
      const uint8_t nMax = nContinuation == 0 ? lead.nSecondMax : 0xBF;
      if (nNext < nMin || nNext > nMax) _ThrowFromBytesError();
      // For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
      nCodePoint = (nCodePoint << 6) | (nNext & 0x3Fu);
    }
    _AppendUTF16Units(szWide, nCodePoint);
  }
  return szWide;
}

StrA StrW::ToA(eCodePage a_eCodePage) const {
  _AssertUTF8(a_eCodePage, "Mavix::StrW::ToA()");
  StrA szNarrow;
  szNarrow.reserve(size());
  for (const wchar_t cWide : *this) {
    // The unsigned cast turns a negative wchar_t into a huge value, which the upper limit then
    // rejects.
    const auto nCodePoint = static_cast<uint32_t>(cWide);
    // Surrogates are refused even in a matching pair; the single value 0x1F600 is what gives F0 9F
    // 98 80.
    if (nCodePoint > kLastCodePoint ||
        (nCodePoint >= kFirstSurrogate && nCodePoint <= kLastSurrogate)) {
      _ThrowToBytesError();
    }
    _AppendUTF8Bytes(szNarrow, nCodePoint);
  }
  return szNarrow;
}

}  // namespace Mavix
