// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's audio path, called directly, allocates nothing.

#include <vector>

#include "AllocationScenario.h"
#include "engine/params/ParameterModel.h"
#include "engine/PluginDSP.h"

namespace {

using namespace MavixTest;

// Adapts a CPluginDSP to the driver interface of the shared allocation tests: settings and gains
// go in as parameter stores, and Run processes audio held in buffers that the constructor sizes
// once, so running a block needs no new storage here.
class CEngineDriver final : public CAudioPathDriver {
 public:
  CEngineDriver() : _left(k_nLongestBlock, 0.25f), _right(k_nLongestBlock, -0.25f) {
    _dsp.SampleRateSet(static_cast<float>(k_fAllocationRate));
    _dsp.MaxBlockSizeSet(k_nAnnouncedBlock);
  }
  void SettingApply(const SPathSetting& a_rSetting) override {
    // Stored as a plain index, not normalised: 1 selects 2x here, whereas a normalised 1.0 would
    // select 8x.
    _dsp.ParamStore(Mavix::TAG_OVERSAMPLING, static_cast<float>(a_rSetting.nOversampling), false);
    _dsp.ParamStore(Mavix::TAG_HIGH_QUALITY, a_rSetting.bHighQuality ? 1.0f : 0.0f, true);
    _dsp.ParamStore(Mavix::TAG_LOW_CUT, a_rSetting.bLowCut ? 1.0f : 0.0f, true);
    _dsp.ParamStore(Mavix::TAG_BYPASS, a_rSetting.bBypass ? 1.0f : 0.0f, true);
    _dsp.ParamStore(Mavix::TAG_SCALE, a_rSetting.bWideScale ? 1.0f : 0.0f, true);
    _dsp.ParamStore(Mavix::TAG_INPUT_GAIN, a_rSetting.fInputGain, true);
  }
  void BandGainSet(int a_nBand, float a_fGain) override { _dsp.ParamStore(Mavix::BandTag(a_nBand), a_fGain, true); }
  void Run(int a_nFrames) override {
    float* apf[2] = {_left.data(), _right.data()};
    // Processing is in place and nothing refills the buffers, so each run filters the previous
    // run's output. a_nFrames must not exceed k_nLongestBlock.
    _dsp.Process(apf, 2, a_nFrames);
    _dsp.IndicationUpdate();
  }
  bool LongestBlockAnnounce(int a_nFrames) override {
    // Replaces the maximum from the constructor; the sample buffers keep their length.
    _dsp.MaxBlockSizeSet(a_nFrames);
    return true;
  }

 private:
  Mavix::CPluginDSP _dsp;
  std::vector<float> _left, _right;
};

INSTANTIATE_TEST_SUITE_P(Engine, AudioPathAllocation,
                         ::testing::Values(SAllocationDriver{
                             "Engine", [] { return std::unique_ptr<CAudioPathDriver>(new CEngineDriver); }}),
                         AllocationDriverName);

}  // namespace
