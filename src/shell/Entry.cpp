// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Entry.h"

#include "shell/DeviceDSP.h"

#define MAVIX_EXPORT extern "C" __attribute__((visibility("default")))

AudioEffect* createEffectInstance(audioMasterCallback a_pHostCallback) {
  // new frees the allocation itself when the constructor throws.
  return new Mavix::CDeviceDSP(a_pHostCallback);
}

MAVIX_EXPORT AEffect* VSTPluginMain(audioMasterCallback a_pHostCallback) {
  if (!a_pHostCallback) return nullptr;
  if (a_pHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  try {
    AudioEffect* pEffect = createEffectInstance(a_pHostCallback);
    return pEffect ? pEffect->getAeffect() : nullptr;
  } catch (...) {
    // An exception must never cross into the host.
    return nullptr;
  }
}

// Older Linux hosts look the entry point up under this name.
MAVIX_EXPORT AEffect* VSTPluginMain_main(audioMasterCallback a_pHostCallback) __asm__("main");
AEffect* VSTPluginMain_main(audioMasterCallback a_pHostCallback) {
  return VSTPluginMain(a_pHostCallback);
}
