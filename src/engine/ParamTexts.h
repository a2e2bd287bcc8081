#pragma once

#include "engine/ParameterModel.h"

namespace Mavix {

// A fixed 8-character text field as the host sees it: padded with NUL bytes,
// no terminator when all eight characters are used.
struct SParamField {
  char ach[8];
};

// Names and units, ordered by tag (entry tag - 2).
extern const SParamField g_aParamNames[TAG_COUNT];
extern const SParamField g_aParamUnits[TAG_COUNT];

}  // namespace Mavix
