// SPDX-License-Identifier: GPL-3.0-or-later
// Hosts scan, load and unload plug-ins over and over. The module is loaded
// and unloaded 200 times, each time with an instance created, used and
// closed; nothing may crash and memory must not grow. LeakSanitizer checks
// the same in the sanitizer build, where resident memory says little.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/vst24/AEffect.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MAVIX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MAVIX_TEST_SANITIZED 1
#endif
#endif

namespace {

constexpr int k_nCycles = 200;
constexpr int k_nWarmCycles = 20;

VstIntPtr _Host(AEffect*, VstInt32 a_nOpcode, VstInt32, VstIntPtr, void*, float) {
  return a_nOpcode == audioMasterVersion ? 2400 : 0;
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long nPages = 0, nResident = 0;
  statm >> nPages >> nResident;
  return nResident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One load: an instance prepared, set, run, saved and restored, then closed.
// Returns false with a message on the first thing that fails.
bool Cycle(int a_nCycle, std::string& a_rszError) {
  void* pModule = dlopen(MAVIX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!pModule) return a_rszError = std::string("dlopen: ") + dlerror(), false;
  auto pEntry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(pModule, "VSTPluginMain"));
  AEffect* e = pEntry ? pEntry(&_Host) : nullptr;
  if (!e) {
    dlclose(pModule);
    return a_rszError = "no instance", false;
  }
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  e->dispatcher(e, effSetBlockSize, 0, 256, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  // Every oversampling factor in turn.
  e->setParameter(e, HostIndex::OVERSAMPLING, static_cast<float>(a_nCycle % 4) / 3.0f);
  e->setParameter(e, HostIndex::HIGH_QUALITY, a_nCycle % 8 >= 4 ? 1.0f : 0.0f);
  e->setParameter(e, HostIndex::LOW_CUT, 1.0f);
  e->setParameter(e, a_nCycle % 32, 0.9f);
  std::vector<float> l(256), r(256);
  bool bFinite = true;
  for (int nBlock = 0; nBlock < 4; ++nBlock) {
    for (int i = 0; i < 256; ++i) l[i] = r[i] = static_cast<float>((i * 37 + nBlock) % 101) / 101.0f - 0.5f;
    float* apIO[2] = {l.data(), r.data()};
    e->processReplacing(e, apIO, apIO, 256);
    for (int i = 0; i < 256; ++i) bFinite = bFinite && std::isfinite(l[i]) && std::isfinite(r[i]);
  }
  char szText[16] = {};
  e->dispatcher(e, effGetParamDisplay, a_nCycle % 38, 0, szText, 0.0f);
  void* pChunk = nullptr;
  const VstIntPtr cbChunk = e->dispatcher(e, effGetChunk, 0, 0, &pChunk, 0.0f);
  std::vector<char> chunk(static_cast<char*>(pChunk), static_cast<char*>(pChunk) + (pChunk ? cbChunk : 0));
  const VstIntPtr nAccepted = e->dispatcher(e, effSetChunk, 0, cbChunk, chunk.data(), 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
  const VstIntPtr nClosed = e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  if (dlclose(pModule) != 0) return a_rszError = std::string("dlclose: ") + dlerror(), false;
  if (!bFinite) return a_rszError = "non-finite output", false;
  if (cbChunk <= 0 || nAccepted != 1) return a_rszError = "state did not round-trip", false;
  if (nClosed != 1) return a_rszError = "close did not answer 1", false;
  return true;
}

}  // namespace

TEST(Reload, TwoHundredLoadsNeitherCrashNorGrow) {
  std::string szError;
  long nWarmKb = 0;
  int nUnloaded = 0;
  for (int nCycle = 0; nCycle < k_nCycles; ++nCycle) {
    ASSERT_TRUE(Cycle(nCycle, szError)) << "cycle " << nCycle << ": " << szError;
    // Whether the loader could really unmap the module (a no-op dlclose is
    // allowed, but then reloading tests less).
    if (void* pStill = dlopen(MAVIX_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(pStill);
    } else {
      ++nUnloaded;
    }
    if (nCycle + 1 == k_nWarmCycles) nWarmKb = ResidentKb();
  }
  const long nEndKb = ResidentKb();
  std::printf("reload: %d cycles, module unmapped after %d of them, resident %ld KB after %d, %ld KB after %d\n",
              k_nCycles, nUnloaded, nWarmKb, k_nWarmCycles, nEndKb, k_nCycles);
  RecordProperty("unmapped_cycles", nUnloaded);
#ifndef MAVIX_TEST_SANITIZED
  // Generous against allocator noise (a clean run grows by nothing at all
  // after the first cycles), yet a leak of 6 KB per load shows within 180 loads.
  constexpr long k_nMarginKb = 1024;
  EXPECT_LT(nEndKb - nWarmKb, k_nMarginKb) << "resident memory grew over " << k_nCycles - k_nWarmCycles << " cycles";
#endif
}
