// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PluginDSP.h"
#include "engine/chain/ChainKernel.h"
#include "engine/params/ParameterModel.h"

namespace MavixTest {

// The reference path and every vector path this processor offers, each in an
// instance of its own, driven with the same parameters and the same blocks.
// Block() reports the first difference in output or filter state, bit for bit.
class CPathLockstep {
 public:
  // Reference has to stay first in the list of paths: Block() takes index 0 as the one the others
  // are compared with.
  CPathLockstep(float a_fRate, int a_nMaxBlock) {
    using Mavix::Chain::eKernelPath;
    for (eKernelPath e : {eKernelPath::Reference, eKernelPath::Sse2, eKernelPath::Avx2, eKernelPath::Avx512}) {
      // Skipping a path leaves it out of both vectors, so _vePaths[i] always belongs to
      // _vpDsps[i].
      if (!Mavix::Chain::PathAvailable(e)) continue;
      _vePaths.push_back(e);
      _vpDsps.push_back(std::make_unique<Mavix::CPluginDSP>());
    }
    for (auto& pDsp : _vpDsps) {
      pDsp->SampleRateSet(a_fRate);
      pDsp->MaxBlockSizeSet(a_nMaxBlock);
    }
  }
  // Block() leaves the last path it forced in force, and that choice is not held by any instance
  // here. Without the clear it would carry over to code that runs after this object is gone.
  ~CPathLockstep() { Mavix::Chain::PathForceClear(); }

  // With a count of 1 only the reference runs and Block() has nothing to compare, so an empty
  // result then proves nothing.
  size_t PathCount() const { return _vePaths.size(); }
  // Filter state carries over from block to block, so a change must reach every instance between
  // the same two blocks or they drift apart.
  void Store(int a_nTag, float a_fValue, bool a_bNormalised = true) {
    for (auto& pDsp : _vpDsps) pDsp->ParamStore(a_nTag, a_fValue, a_bNormalised);
  }
  void SampleRateSet(float a_fRate) {
    for (auto& pDsp : _vpDsps) pDsp->SampleRateSet(a_fRate);
  }

  // Empty when every path agrees with the reference.
  std::string Block(const float* a_pfLeft, const float* a_pfRight, int a_nFrames, int a_nChannels = 2) {
    std::vector<float> reference;
    for (size_t i = 0; i < _vpDsps.size(); ++i) {
      // Process() works in place, so each instance needs its own copy of the input. Both channels
      // are copied and compared even when a_nChannels is 1, so a_pfRight must then still point to
      // a_nFrames samples.
      std::vector<float> left(a_pfLeft, a_pfLeft + a_nFrames), right(a_pfRight, a_pfRight + a_nFrames);
      float* apf[2] = {left.data(), right.data()};
      Mavix::Chain::PathForce(_vePaths[i]);
      _vpDsps[i]->Process(apf, a_nChannels, a_nFrames);
      // Joins the channels end to end, so one index covers both: with 64 frames, n = 70 is sample
      // 6 of channel 1.
      left.insert(left.end(), right.begin(), right.end());
      if (i == 0) {
        reference = std::move(left);
        _vfLastOutput = reference;
        continue;
      }
      const std::string szPath = Mavix::Chain::PathName(_vePaths[i]);
      for (size_t n = 0; n < reference.size(); ++n) {
        // Comparing bytes tells 0.0 from -0.0 and accepts a NaN with the same bits, neither of
        // which == would do. The first difference returns at once, so later paths have not
        // processed this block and the instances are out of step from then on.
        if (std::memcmp(&reference[n], &left[n], sizeof(float)) != 0) {
          std::ostringstream os;
          // Nine significant digits are enough to tell any two different floats apart in the
          // message.
          os.precision(9);
          os << szPath << ": sample " << n % a_nFrames << " of channel " << n / a_nFrames << " is " << left[n]
             << ", the reference gives " << reference[n];
          return os.str();
        }
      }
      // State can differ while the output still agrees, so it is checked too, before the
      // difference reaches a later block.
      const std::string szState = _StatesCompare(_vpDsps[0]->Engine(), _vpDsps[i]->Engine());
      if (!szState.empty()) return szPath + ": " + szState;
    }
    return {};
  }

  // Channel 0 then channel 1 of the reference's last block.
  const std::vector<float>& LastOutput() const { return _vfLastOutput; }
  const Mavix::CPluginDSP& Dsp(size_t a_n) const { return *_vpDsps[a_n]; }

 private:
  static bool _Same(double a_a, double a_b) { return std::memcmp(&a_a, &a_b, sizeof(double)) == 0; }

  static std::string _StatesCompare(const Mavix::CEqualiserEngine& a_rA, const Mavix::CEqualiserEngine& a_rB) {
    for (int ch = 0; ch < 2; ++ch) {
      for (int b = 0; b < Mavix::BAND_COUNT; ++b) {
        const auto &sa = a_rA.Band(b, ch).State(), &sb = a_rB.Band(b, ch).State();
        if (!_Same(sa.s1, sb.s1) || !_Same(sa.s2, sb.s2)) return "state of band " + std::to_string(b);
      }
      const auto &la = a_rA.LowCut(ch).State(), &lb = a_rB.LowCut(ch).State();
      if (!_Same(la.s1, lb.s1) || !_Same(la.s2, lb.s2))
        return "low-cut state";
      // Both quality settings are compared in both directions, including the filters that the
      // current settings do not use.
      for (bool bHq : {false, true}) {
        for (bool bUp : {false, true}) {
          const Dsp::Cascade& ca = bUp ? a_rA.Oversampler(ch).UpFilter(bHq) : a_rA.Oversampler(ch).DownFilter(bHq);
          const Dsp::Cascade& cb = bUp ? a_rB.Oversampler(ch).UpFilter(bHq) : a_rB.Oversampler(ch).DownFilter(bHq);
          if (!_Same(ca.alternatingTerm(), cb.alternatingTerm())) return "alternating term";
          for (int i = 0; i < ca.getNumStages(); ++i) {
            if (!_Same(ca.state(i).s1, cb.state(i).s1) || !_Same(ca.state(i).s2, cb.state(i).s2))
              return std::string(bUp ? "up" : "down") + " filter state " + std::to_string(i);
          }
        }
      }
      // Compared by value, unlike the states: 0.0 equals -0.0 here, and a NaN peak counts as a
      // difference.
      if (a_rA.MeterPeak(ch) != a_rB.MeterPeak(ch)) return "meter";
    }
    return {};
  }

  std::vector<Mavix::Chain::eKernelPath> _vePaths;
  std::vector<std::unique_ptr<Mavix::CPluginDSP>> _vpDsps;
  std::vector<float> _vfLastOutput;
};

}  // namespace MavixTest
