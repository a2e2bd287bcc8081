#pragma once

// A device for the patch tests and fuzz targets: the adapter with a plain
// parameter store in place of the engine. Values follow the parameter model:
// gains stored as given, switches as value != 0, Oversampling as an index
// (normalised index / 3, plain the index itself). Every store is recorded.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "editor/VSTGUI.h"
#include "shell/ProductConstants.h"
#include "shell/VSTDSP.h"

namespace MavixTest {

struct SParamSet {
  int nTag;
  float fValue;
  bool bNormalised;
};

class CFakeDevice : public Mavix::CVSTDSP {
 public:
  static constexpr int kFirstTag = 2;
  static constexpr int kLastTag = 39;
  static constexpr int kOversamplingTag = 37;

  explicit CFakeDevice(bool a_bWithEditor = false, audioMasterCallback a_pHost = nullptr)
      : CVSTDSP(a_pHost, 38, Mavix::APP::VENDOR, Mavix::APP::TITLE, Mavix::APP::TITLE, nullptr) {
    for (int nTag = kFirstTag; nTag <= 34; ++nTag) _values[Slot(nTag)] = 0.5f;
    if (a_bWithEditor) {
      _pEditor = new Mavix::CVSTGUI(static_cast<AudioEffect*>(this));
      setEditor(_pEditor);
      _pEditor->Init();
    }
  }

  void _ByHost_ParamGetUnits(int, char* a_szText) const override { a_szText[0] = 0; }
  void _ByHost_ParamGetValueString(int, char* a_szText) const override { a_szText[0] = 0; }
  void _ByHost_ParamGetName(int, char* a_szText) const override { a_szText[0] = 0; }

  void ParamValueSet(int a_nTag, float a_fValue, bool a_bNormalised) override {
    vSets.push_back({a_nTag, a_fValue, a_bNormalised});
    if (a_nTag < kFirstTag || a_nTag > kLastTag) return;
    float& rStored = _values[Slot(a_nTag)];
    if (a_nTag == kOversamplingTag) {
      const float fIndex = a_bNormalised ? 3.0f * a_fValue + 0.5f : a_fValue;
      // Clamped before truncation: a value from a file may be anything.
      rStored = std::isnan(fIndex) ? 0.0f : std::trunc(std::clamp(fIndex, 0.0f, 3.0f));
    } else if (a_nTag >= 35) {
      rStored = a_fValue != 0.0f ? 1.0f : 0.0f;
    } else {
      rStored = a_fValue;
    }
  }

  float ParamValueGet(int a_nTag, bool a_bNormalised) const override {
    if (a_nTag < kFirstTag || a_nTag > kLastTag) return 0.0f;
    const float fStored = _values[Slot(a_nTag)];
    return a_nTag == kOversamplingTag && a_bNormalised ? fStored / 3.0f : fStored;
  }

  std::vector<SParamSet> vSets;

 private:
  static size_t Slot(int a_nTag) { return static_cast<size_t>(a_nTag - kFirstTag); }
  std::array<float, kLastTag - kFirstTag + 1> _values{};
};

}  // namespace MavixTest
