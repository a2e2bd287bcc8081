// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParamTexts.h"

#include <cctype>
#include <cstddef>
#include <cstring>

namespace Mavix {

namespace {

// Holds the parameters' fixed-width names and units and derives longer texts from them. The fields
// are built at compile time, where a text of more than 8 characters stops the build; a text of
// exactly 8 fills its field and leaves no terminator. ParamFullName therefore copies the band
// names into terminated strings, and ParamSymbol turns its result into an identifier.
template <std::size_t N>
consteval SParamField _Field(const char (&a_sz)[N]) {
  static_assert(N <= 9, "a parameter field holds 8 characters");
  SParamField field{};
  for (std::size_t i = 0; i + 1 < N; ++i) field.ach[i] = a_sz[i];
  return field;
}

}  // namespace

// Indexed by tag - TAG_FIRST, so the order must be that of the tags: the 32 bands come first, and
// Oversampling (37) stands before High Quality (38).
const SParamField g_aParamNames[TAG_COUNT] = {
    _Field("15 Hz"),    _Field("20 Hz"),    _Field("25 Hz"),    _Field("31.5 Hz"),  _Field("40 Hz"),
    _Field("50 Hz"),    _Field("63 Hz"),    _Field("80 Hz"),    _Field("100 Hz"),   _Field("125 Hz"),
    _Field("160 Hz"),   _Field("200 Hz"),   _Field("250 Hz"),   _Field("315 Hz"),   _Field("400 Hz"),
    _Field("500 Hz"),   _Field("630 Hz"),   _Field("800 Hz"),   _Field("1000 Hz"),  _Field("1250 Hz"),
    _Field("1600 Hz"),  _Field("2000 Hz"),  _Field("2500 Hz"),  _Field("3150 Hz"),  _Field("4000 Hz"),
    _Field("5000 Hz"),  _Field("6300 Hz"),  _Field("8000 Hz"),  _Field("10000 Hz"), _Field("12500 Hz"),
    _Field("16000 Hz"), _Field("20000 Hz"), _Field("Input Ga"), _Field("Scale"),    _Field("Low Cut "),
    _Field("Oversamp"), _Field("High Qua"), _Field("Bypass"),
};

const SParamField g_aParamUnits[TAG_COUNT] = {
    _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"),
    _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"),
    _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"),
    _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"),
    _Field("dB"), _Field("dB"), _Field("dB"), _Field("dB"), _Field(""),   _Field(""),   _Field(""),
    _Field(""),   _Field(""),   _Field(""),
};

const char* ParamFullName(int a_nTag) {
  switch (a_nTag) {
    case TAG_INPUT_GAIN: return "Input Gain";
    case TAG_SCALE: return "Scale";
    case TAG_LOW_CUT: return "Low Cut";
    case TAG_OVERSAMPLING: return "Oversampling";
    case TAG_HIGH_QUALITY: return "High Quality";
    case TAG_BYPASS: return "Bypass";
    default: break;
  }
  // The band names fit their fields whole.
  static const auto s_aBandNames = [] {
    // Each row is one byte longer than a field, and that byte stays 0 from the initialisation, so
    // even "20000 Hz" ends properly. The table is static, so returned pointers stay valid after
    // the call.
    struct {
      char asz[BAND_COUNT][sizeof(SParamField) + 1];
    } names{};
    for (int b = 0; b < BAND_COUNT; ++b) std::memcpy(names.asz[b], g_aParamNames[b].ach, sizeof(SParamField));
    return names;
  }();
  // Tag 5 is band 3, "31.5 Hz". Other tags give an empty string, not null, which lets ParamSymbol
  // walk the result unchecked.
  return IsBandTag(a_nTag) ? s_aBandNames.asz[BandOfTag(a_nTag)] : "";
}

std::string ParamSymbol(int a_nTag) {
  // In a band's name the space only parts number and unit: "31.5 Hz" gives "band_31_5hz".
  const bool bBand = IsBandTag(a_nTag);
  std::string szSymbol = bBand ? "band_" : "";
  for (const char* p = ParamFullName(a_nTag); *p; ++p) {
    // Outside the bands a space becomes an underscore: "Input Gain" gives "input_gain".
    if (*p == '.' || (*p == ' ' && !bBand)) szSymbol += '_';
    else if (*p != ' ') szSymbol += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  return szSymbol;
}

}  // namespace Mavix
