#pragma once

namespace Mavix {

// Parameter tags: the numbers by which the system names its parameters.
inline constexpr int TAG_BAND_FIRST = 2;  // band b has tag 2 + b
inline constexpr int TAG_BAND_LAST = 33;
inline constexpr int TAG_INPUT_GAIN = 34;
inline constexpr int TAG_SCALE = 35;
inline constexpr int TAG_LOW_CUT = 36;
inline constexpr int TAG_OVERSAMPLING = 37;
inline constexpr int TAG_HIGH_QUALITY = 38;
inline constexpr int TAG_BYPASS = 39;
inline constexpr int TAG_INDICATOR = -3;  // read-only

inline constexpr int TAG_FIRST = TAG_BAND_FIRST;
inline constexpr int TAG_LAST = TAG_BYPASS;
inline constexpr int TAG_COUNT = TAG_LAST - TAG_FIRST + 1;

}  // namespace Mavix
