#include "engine/ParamTexts.h"

#include <cstddef>

namespace Mavix {

namespace {

template <std::size_t N>
consteval SParamField _Field(const char (&a_sz)[N]) {
  static_assert(N <= 9, "a parameter field holds 8 characters");
  SParamField field{};
  for (std::size_t i = 0; i + 1 < N; ++i) field.ach[i] = a_sz[i];
  return field;
}

}  // namespace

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

}  // namespace Mavix
