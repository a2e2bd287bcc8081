// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/core/lv2.h>

namespace Mavix::LV2 {

// The sample rate the host runs the plug-in at, as the UI's options feature
// gives it (param:sampleRate, through urid:map); 44.1 kHz when the host
// gives none.
float HostSampleRateOption(const LV2_Feature* const* a_ppFeatures);

}  // namespace Mavix::LV2
