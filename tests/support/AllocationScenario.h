// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The audio path allocates nothing, the same scenario for every way in: the
// engine called directly, the VST module through its record, the LV2 plug-in
// through lilv. Each program holds one driver and instantiates the suite with
// it. The counting allocator comes with this header, so it goes into exactly
// one source file of a program of its own (see CountingAllocator.h).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CountingAllocator.h"

namespace MavixTest {

// Everything a host can switch between blocks. The input gain is normalised
// (0.5 is unity).
struct SPathSetting {
  int nOversampling;  // index 0..3, factors 1 to 8
  bool bHighQuality, bLowCut, bBypass, bWideScale;
  float fInputGain;
};

// One way into the audio path. Whatever a host may do on its audio thread is
// counted: the settings, the band gains and the processing call. What the
// tests do around it (a recording host callback, the analyser's requests) is
// the driver's to keep out of the count.
class CAudioPathDriver {
 public:
  virtual ~CAudioPathDriver() = default;
  virtual void SettingApply(const SPathSetting& a_rSetting) = 0;
  // a_fGain is normalised: 0.5 is 0 dB, 0 and 1 the ends of the wide scale.
  virtual void BandGainSet(int a_nBand, float a_fGain) = 0;
  // Uncounted work before and after each block.
  virtual void BlockPrepare(int /*a_nRound*/) {}
  virtual void BlockCheck() {}
  // One block of a_nFrames (up to k_nLongestBlock) in place.
  virtual void Run(int a_nFrames) = 0;
  // Announces a new longest block where the edition takes one while it
  // runs; false where it does not.
  virtual bool LongestBlockAnnounce(int /*a_nFrames*/) { return false; }
};

// Every driver runs at 48 kHz. The engine and the VST module are told that
// blocks go up to k_nAnnouncedBlock, so the longest blocks below go past it;
// the LV2 host announces its buffers' length.
inline constexpr double k_fAllocationRate = 48000.0;
inline constexpr int k_nAnnouncedBlock = 512;
inline constexpr int k_nLongestBlock = 4096;  // the drivers' buffers

struct SAllocationDriver {
  const char* szName;
  std::function<std::unique_ptr<CAudioPathDriver>()> fnCreate;
};

inline void PrintTo(const SAllocationDriver& a_rDriver, std::ostream* a_pStream) { *a_pStream << a_rDriver.szName; }

inline std::string AllocationDriverName(const ::testing::TestParamInfo<SAllocationDriver>& a_rInfo) {
  return a_rInfo.param.szName;
}

class AudioPathAllocation : public ::testing::TestWithParam<SAllocationDriver> {};

// Each setting is followed by every block length, from one frame to past the
// announced longest; the bands change every block (glides and redesigns) and
// now and then all come back to 0 dB, where they stop running.
TEST_P(AudioPathAllocation, NothingAtAnyBlockLengthOrSetting) {
  const std::unique_ptr<CAudioPathDriver> pDriver = GetParam().fnCreate();
  const SPathSetting aSettings[] = {
      {0, false, false, false, false, 0.5f}, {1, false, true, false, true, 0.5f},
      {2, true, false, false, false, 0.8f},  {3, true, true, false, true, 0.8f},
      {3, false, true, true, false, 0.5f},   {3, true, true, false, false, 0.3f},
      {0, false, false, false, true, 0.5f}};
  int nRound = 0;
  for (const SPathSetting& rSetting : aSettings) {
    for (const int nFrames : {64, 512, 100, k_nLongestBlock, 1}) {
      SCOPED_TRACE(::testing::Message() << "oversampling index " << rSetting.nOversampling << ", " << nFrames
                                        << " frames, round " << nRound);
      pDriver->BlockPrepare(nRound);
      long nAllocations = 0;
      {
        CAllocationCounter counter;
        pDriver->SettingApply(rSetting);
        for (int nBand = 0; nBand < 32; ++nBand)
          pDriver->BandGainSet(nBand, nRound % 4 == 3 ? 0.5f : (nBand + nRound) % 2 ? 0.8f : 0.2f);
        pDriver->Run(nFrames);
        nAllocations = counter.Count();
      }
      EXPECT_EQ(nAllocations, 0);
      pDriver->BlockCheck();
      ++nRound;
    }
  }
  // A smaller longest block announced later shrinks nothing: neither the
  // announcement nor the blocks after it allocate.
  long nAllocations = 0;
  {
    CAllocationCounter counter;
    if (pDriver->LongestBlockAnnounce(k_nAnnouncedBlock / 2)) pDriver->Run(k_nAnnouncedBlock);
    nAllocations = counter.Count();
  }
  EXPECT_EQ(nAllocations, 0) << "after a smaller longest block";
}

}  // namespace MavixTest
