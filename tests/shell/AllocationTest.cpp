// SPDX-License-Identifier: GPL-3.0-or-later
// The VST module's audio path allocates nothing, driven through its record:
// the parameter calls a host may make on its audio thread and the processing
// call are counted; the test host's own recording of the plug-in's calls is not.

#include <stdexcept>
#include <vector>

#include "AllocationScenario.h"
#include "HostIndices.h"
#include "PluginHost.h"

namespace {

using namespace MavixTest;

// The plug-in calls back into the host while a setting is being stored, on the thread whose
// allocations are being counted. The guard clears that thread's flag for the length of the base
// class's work. Its destructor sets the flag to true instead of restoring the earlier value, so a
// second guard nested inside would switch counting on again too early.
class CUncountedHost final : public CPluginHost {
 public:
  VstIntPtr HostCall(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue, void* a_pPtr,
                     float a_fOpt) override {
    const CNotCountedHere notHere;
    return CPluginHost::HostCall(a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt);
  }
};

class CModuleDriver final : public CAudioPathDriver {
 public:
  // Runs before the scenario creates its counter, so set-up may allocate. The buffers hold 4096
  // frames while only 512 are announced, which lets a later Run go past the announcement.
  CModuleDriver() : _pEffect(_host.Create()), _left(k_nLongestBlock, 0.1f), _right(k_nLongestBlock, -0.1f) {
    if (!_pEffect) throw std::runtime_error("the module made no instance");
    _host.Prepare(_pEffect, static_cast<float>(k_fAllocationRate), k_nAnnouncedBlock);
  }
  void SettingApply(const SPathSetting& a_rSetting) override {
    // Spreads index 0..3 over the normalised range: index 2 becomes 2/3.
    _Set(HostIndex::OVERSAMPLING, static_cast<float>(a_rSetting.nOversampling) / 3.0f);
    _Set(HostIndex::HIGH_QUALITY, a_rSetting.bHighQuality ? 1.0f : 0.0f);
    _Set(HostIndex::LOW_CUT, a_rSetting.bLowCut ? 1.0f : 0.0f);
    _Set(HostIndex::BYPASS, a_rSetting.bBypass ? 1.0f : 0.0f);
    _Set(HostIndex::SCALE, a_rSetting.bWideScale ? 1.0f : 0.0f);
    _Set(HostIndex::INPUT_GAIN, a_rSetting.fInputGain);
  }
  void BandGainSet(int a_nBand, float a_fGain) override { _Set(HostIndex::Band(a_nBand), a_fGain); }
  void Run(int a_nFrames) override { _host.Process(_pEffect, _left.data(), _right.data(), a_nFrames); }
  // Returning true makes the scenario follow up with a block: 256 frames are announced, then 512
  // are run.
  bool LongestBlockAnnounce(int a_nFrames) override {
    _host.Dispatch(_pEffect, effSetBlockSize, 0, a_nFrames);
    return true;
  }

 private:
  void _Set(int a_nIndex, float a_fValue) { _pEffect->setParameter(_pEffect, a_nIndex, a_fValue); }

  // Must stay declared before _pEffect, whose initialiser calls _host.Create().
  CUncountedHost _host;
  AEffect* _pEffect;
  std::vector<float> _left, _right;
};

INSTANTIATE_TEST_SUITE_P(Module, AudioPathAllocation,
                         ::testing::Values(SAllocationDriver{
                             "Module", [] { return std::unique_ptr<CAudioPathDriver>(new CModuleDriver); }}),
                         AllocationDriverName);

}  // namespace
