// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mavix {

enum class eCodePage : int32_t { Active = 0, UTF7 = 1, UTF8 = 2, W1251 = 3 };

class StrW;

// Narrow text, UTF-8 by convention; any bytes may be stored.
class StrA : public std::string {
 public:
  using std::string::string;
  StrA() = default;
  StrA(const std::string& a_rsz) : std::string(a_rsz) {}
  StrA(std::string&& a_rsz) noexcept : std::string(std::move(a_rsz)) {}

  explicit StrA(int a_n);                                    // "%d"
  StrA(unsigned int a_n, bool a_bHex);                       // "0x%x" or unsigned decimal
  explicit StrA(float a_f, const char* a_szFormat = nullptr);   // default "%.3f", 32-unit buffer
  explicit StrA(double a_f, const char* a_szFormat = nullptr);  // default "%.6lf", 64-unit buffer

  explicit operator bool() const { return !empty(); }

  // Strict UTF-8 to UTF-16 units held in 32-bit wide characters. Throws
  // std::range_error("wstring_convert: from_bytes error") on malformed input.
  StrW ToW(eCodePage a_eCodePage) const;

  // Loading from and saving to any location kind that Utils::Files knows
  // (with it, in mavix_foundation_services).
  StrA& FromFile(const StrA& a_rszFilePath);
  bool ToFile(const StrA& a_rszFilePath) const;
};

// Wide text of 32-bit characters.
class StrW : public std::wstring {
 public:
  using std::wstring::wstring;
  StrW() = default;
  StrW(const std::wstring& a_rsz) : std::wstring(a_rsz) {}
  StrW(std::wstring&& a_rsz) noexcept : std::wstring(std::move(a_rsz)) {}

  explicit StrW(int a_n);
  StrW(unsigned int a_n, bool a_bHex);
  explicit StrW(float a_f, const wchar_t* a_szFormat = nullptr);
  explicit StrW(double a_f, const wchar_t* a_szFormat = nullptr);

  explicit operator bool() const { return !empty(); }

  // Every wide character read as a code point. Throws
  // std::range_error("wstring_convert: to_bytes error") for surrogates and
  // values above U+10FFFF.
  StrA ToA(eCodePage a_eCodePage) const;

  StrW& FromFile(const StrA& a_rszFilePath, eCodePage a_eCodePage);
  bool ToFile(const StrA& a_rszFilePath, eCodePage a_eCodePage) const;
};

// A list of narrow strings; true when it holds at least one element.
class StrListA : public std::vector<StrA> {
 public:
  using std::vector<StrA>::vector;
  explicit operator bool() const { return !empty(); }
};

StrListA _Explode(const StrA& a_rszText, const StrA& a_rszDelimiter);
StrA _ReplaceAll(const StrA& a_rszText, const StrA& a_rszFind, const StrA& a_rszReplace,
                 bool a_bRestart);
int _ToInt(const StrA& a_rszText);
float _ToFloat(const StrW& a_rszText, float a_fFallback);
// The same reading, telling whether there was a number: false (a_rfValue
// untouched) when the text does not begin with one or it leaves the float range.
bool _ToFloatRead(const StrW& a_rszText, float& a_rfValue);

}  // namespace Mavix
