// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vst24/AudioEffect.h"

// The factory behind the entry point; only VSTPluginMain calls it.
AudioEffect* createEffectInstance(audioMasterCallback a_pHostCallback);
