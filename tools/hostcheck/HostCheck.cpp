// Loads a VST 2.4 plug-in as a host does and prints what the host sees:
// the record, the names, the parameter table, and one processed block.

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst24/AEffect.h"

namespace {

// Runs a plug-in through one short host session and prints each answer. The path comes from the
// command line or the built-in default; the module is loaded, its entry point creates the effect,
// and the magic number is checked before anything else in the record is used. Queries go through
// the dispatcher, then one block is processed and the effect is closed. This callback tells the
// plug-in the host's VST version and answers 0 to all other requests.
VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

// The buffer starts zeroed, so a plug-in that writes nothing yields an empty string, and strnlen
// stops at the buffer's end if no terminator was written. Each call returns its own copy, so
// several can feed one printf.
std::string Text(AEffect* e, VstInt32 opcode, VstInt32 index = 0) {
  char buffer[128] = {};
  e->dispatcher(e, opcode, index, 0, buffer, 0.0f);
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : MAVIX_PLUGIN_PATH;
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"));
  AEffect* e = entry ? entry(HostCallback) : nullptr;
  if (!e || e->magic != kEffectMagic) {
    std::fprintf(stderr, "%s: not a VST 2.4 plug-in\n", path);
    return 1;
  }
  const VstInt32 id = e->uniqueID;
  std::printf("plug-in   %s\n", path);
  std::printf("effect    %s\nvendor    %s\nproduct   %s\n", Text(e, effGetEffectName).c_str(),
              Text(e, effGetVendorString).c_str(), Text(e, effGetProductString).c_str());
  // The ID holds its four characters highest byte first: 0x4D673778 prints as Mg7x.
  std::printf("unique ID %c%c%c%c (%d), version %d, VST %ld, category %ld\n", (id >> 24) & 0xff,
              (id >> 16) & 0xff, (id >> 8) & 0xff, id & 0xff, id, e->version,
              static_cast<long>(e->dispatcher(e, effGetVstVersion, 0, 0, nullptr, 0.0f)),
              static_cast<long>(e->dispatcher(e, effGetPlugCategory, 0, 0, nullptr, 0.0f)));
  std::printf("inputs %d, outputs %d, programs %d, parameters %d, flags %d, latency %d\n\n",
              e->numInputs, e->numOutputs, e->numPrograms, e->numParams, e->flags, e->initialDelay);
  std::printf("index  name      value   display   unit\n");
  for (int i = 0; i < e->numParams; ++i)
    std::printf("%5d  %-8s  %.3f   %-8s  %s\n", i, Text(e, effGetParamName, i).c_str(),
                e->getParameter(e, i), Text(e, effGetParamDisplay, i).c_str(),
                Text(e, effGetParamLabel, i).c_str());

  // A tenth of a second at 44100 Hz, or 100 full periods of the sine.
  const int frames = 4410;
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  // Rate and block size are announced before the plug-in is switched on, and the block size
  // matches the count passed to processReplacing.
  e->dispatcher(e, effSetBlockSize, 0, frames, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  std::vector<float> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) left[i] = right[i] = 0.5f * std::sin(2 * M_PI * 1000.0 * i / 44100.0);
  // Processing runs in place and overwrites left, so the comparison needs this copy. It is exact
  // and covers the left channel only.
  const std::vector<float> input = left;
  float* io[2] = {left.data(), right.data()};
  e->processReplacing(e, io, io, frames);
  std::printf("\nprocessed %d frames of a 1 kHz sine at the defaults: output %s the input\n", frames,
              left == input ? "equals" : "differs from");
  // Must come before dlclose, since the dispatcher's code lives in the module.
  std::printf("close answered %ld\n", static_cast<long>(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f)));
  dlclose(module);
  return 0;
}
