// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/params/ParameterTable.h"

// What a parameter's values mean, by its row's kind: pure conversions that
// the store, the LV2 ports and the renderer share.
namespace Mavix {

// The plain value the store reads back after keeping a_fValue: a toggle is 0
// or 1, a choice its index; gains are kept as given. 0 for an unknown tag.
float ParamPlain(int a_nTag, float a_fValue, bool a_bNormalised);

// The normalised form of a value given in either form: only a choice differs.
float ParamNormalised(int a_nTag, float a_fValue, bool a_bNormalised);

// The text a host shows for a plain value: at most 8 characters and a
// terminator, numbers at most 7. A band's dB follow Scale (a_bScaleWide).
// Nothing is written for an unknown tag; a choice index that selects no
// text shows an empty one.
void ParamDisplayWrite(int a_nTag, float a_fPlain, bool a_bScaleWide, char* a_szText);

}  // namespace Mavix
