// SPDX-License-Identifier: GPL-3.0-or-later
#include "foundation/Str.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "foundation/Assert.h"
#include "foundation/NumericLocale.h"

namespace Mavix {

namespace {

// Converts between numbers and text, and splits and replaces text. The numeric constructors of
// both string classes pass through one narrow or one wide formatter, which sets the "C" numeric
// conventions for the duration of the call and limits the result to a fixed number of units. The
// readers go the other way and report failure through 0, a fallback or a false result. The unit
// counts here include the terminating zero: the longest int, -2147483648, needs 11 characters and
// so exactly 12 units.
constexpr size_t kIntBufferUnits = 12;
constexpr size_t kFloatBufferUnits = 32;
constexpr size_t kDoubleBufferUnits = 64;

// snprintf cuts its output to the buffer itself.
template <size_t t_cchBuffer, typename... TArgs>
std::string _FormatA(const char* a_szFormat, TArgs... a_Args) {
  // Must be alive while snprintf runs; the previous locale returns when the function ends.
  const CScopedNumericLocale numericLocale;
  char szBuffer[t_cchBuffer] = {};
  std::snprintf(szBuffer, t_cchBuffer, a_szFormat, a_Args...);
  return std::string(szBuffer);
}

// swprintf reports output that does not fit as a failure and leaves the buffer
// undefined, so the text is made in a buffer large enough and cut afterwards,
// which gives what a cutting formatter would have given.
template <size_t t_cchBuffer, typename... TArgs>
std::wstring _FormatW(const wchar_t* a_szFormat, TArgs... a_Args) {
  // Growth has to stop somewhere, because swprintf also fails for reasons other than size. A
  // 64-unit start grows through 256, 1024, 4096 and 16384 to 65536 units, and a failure there
  // gives an empty text.
  constexpr size_t kLargestBuffer = size_t{1} << 16;
  const CScopedNumericLocale numericLocale;
  std::vector<wchar_t> vBuffer(t_cchBuffer, L'\0');
  while (std::swprintf(vBuffer.data(), vBuffer.size(), a_szFormat, a_Args...) < 0) {
    if (vBuffer.size() >= kLargestBuffer) return std::wstring();
    vBuffer.assign(vBuffer.size() * 4, L'\0');
  }
  std::wstring szText(vBuffer.data());
  // One unit is reserved for the terminator, so a 32-unit limit leaves at most 31 characters.
  if (szText.size() > t_cchBuffer - 1) szText.resize(t_cchBuffer - 1);
  return szText;
}

}  // namespace

StrA::StrA(int a_n) : std::string(_FormatA<kIntBufferUnits>("%d", a_n)) {}

StrA::StrA(unsigned int a_n, bool a_bHex)
    : std::string(_FormatA<kIntBufferUnits>(a_bHex ? "0x%x" : "%u", a_n)) {}

// A caller's format receives exactly one double, so it must hold one matching floating-point
// conversion.
StrA::StrA(float a_f, const char* a_szFormat)
    : std::string(_FormatA<kFloatBufferUnits>(a_szFormat != nullptr ? a_szFormat : "%.3f",
                                              static_cast<double>(a_f))) {}

StrA::StrA(double a_f, const char* a_szFormat)
    : std::string(_FormatA<kDoubleBufferUnits>(a_szFormat != nullptr ? a_szFormat : "%.6lf", a_f)) {
}

StrW::StrW(int a_n) : std::wstring(_FormatW<kIntBufferUnits>(L"%d", a_n)) {}

StrW::StrW(unsigned int a_n, bool a_bHex)
    : std::wstring(_FormatW<kIntBufferUnits>(a_bHex ? L"0x%x" : L"%u", a_n)) {}

StrW::StrW(float a_f, const wchar_t* a_szFormat)
    : std::wstring(_FormatW<kFloatBufferUnits>(a_szFormat != nullptr ? a_szFormat : L"%.3f",
                                               static_cast<double>(a_f))) {}

StrW::StrW(double a_f, const wchar_t* a_szFormat)
    : std::wstring(
          _FormatW<kDoubleBufferUnits>(a_szFormat != nullptr ? a_szFormat : L"%.6lf", a_f)) {}

// Empty pieces are kept: "a//b" split at "/" gives "a", "" and "b", and a trailing delimiter gives
// a last empty piece. Empty text gives no pieces at all. The delimiter must not be empty, since
// the position would then never advance.
StrListA _Explode(const StrA& a_rszText, const StrA& a_rszDelimiter) {
  MAVIX_ASSERT(a_rszDelimiter);
  StrListA vszPieces;
  if (a_rszText.empty()) return vszPieces;
  size_t nPos = 0;
  for (size_t nFound = a_rszText.find(a_rszDelimiter, nPos); nFound != std::string::npos;
       nFound = a_rszText.find(a_rszDelimiter, nPos)) {
    vszPieces.emplace_back(a_rszText.substr(nPos, nFound - nPos));
    nPos = nFound + a_rszDelimiter.size();
  }
  vszPieces.emplace_back(a_rszText.substr(nPos));
  return vszPieces;
}

StrA _ReplaceAll(const StrA& a_rszText, const StrA& a_rszFind, const StrA& a_rszReplace,
                 bool a_bRestart) {
  MAVIX_ASSERT(a_rszFind);
  StrA szResult = a_rszText;
  // Searching from the start again also catches matches that a replacement has just formed:
  // "a////b" with "//" to "/" ends as "a/b", against "a//b" in the single pass below. The
  // replacement must not contain the searched text here, or the loop would not end.
  if (a_bRestart) {
    for (size_t nFound = szResult.find(a_rszFind); nFound != std::string::npos;
         nFound = szResult.find(a_rszFind)) {
      szResult.replace(nFound, a_rszFind.size(), a_rszReplace);
    }
    return szResult;
  }
  for (size_t nFound = szResult.find(a_rszFind); nFound != std::string::npos;
       nFound = szResult.find(a_rszFind, nFound + a_rszReplace.size())) {
    szResult.replace(nFound, a_rszFind.size(), a_rszReplace);
  }
  return szResult;
}

// Leading blanks and trailing text are accepted, so "12abc" reads as 12. Text without a number and
// values outside int both give 0, the same as a real zero.
int _ToInt(const StrA& a_rszText) {
  if (a_rszText.empty()) return 0;
  const char* szStart = a_rszText.c_str();
  char* szEnd = nullptr;
  // strtoll sets errno on failure but does not clear it on success, so an old ERANGE would spoil
  // the test.
  errno = 0;
  const long long nValue = std::strtoll(szStart, &szEnd, 10);
  if (szEnd == szStart || errno == ERANGE || nValue < INT_MIN || nValue > INT_MAX) return 0;
  return static_cast<int>(nValue);
}

bool _ToFloatRead(const StrW& a_rszText, float& a_rfValue) {
  if (a_rszText.empty()) return false;
  const CScopedNumericLocale numericLocale;
  const wchar_t* szStart = a_rszText.c_str();
  wchar_t* szEnd = nullptr;
  errno = 0;
  const float fValue = std::wcstof(szStart, &szEnd);
  if (szEnd == szStart || errno == ERANGE) return false;
  a_rfValue = fValue;
  return true;
}

float _ToFloat(const StrW& a_rszText, float a_fFallback) {
  float fValue = a_fFallback;
  // The result can be ignored because a failed read leaves the fallback in fValue.
  _ToFloatRead(a_rszText, fValue);
  return fValue;
}

}  // namespace Mavix
