// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A device for the patch tests and fuzz targets: the adapter with the
// engine's own parameter store in place of the engine, so that values follow
// the parameter model exactly. Every store is recorded.

#include <vector>

#include "editor/VSTGUI.h"
#include "engine/params/ParameterStore.h"
#include "product/ProductConstants.h"
#include "shell/VSTDSP.h"

namespace MavixTest {

struct SParamSet {
  int nTag;
  float fValue;
  bool bNormalised;
};

class CFakeDevice : public Mavix::CVSTDSP {
 public:
  explicit CFakeDevice(bool a_bWithEditor = false, audioMasterCallback a_pHost = nullptr)
      : CVSTDSP(a_pHost, Mavix::TAG_COUNT, Mavix::APP::VENDOR, Mavix::APP::TITLE, Mavix::APP::TITLE, nullptr) {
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
    _store.Store(a_nTag, a_fValue, a_bNormalised);
  }

  float ParamValueGet(int a_nTag, bool a_bNormalised) const override { return _store.Load(a_nTag, a_bNormalised); }

  std::vector<SParamSet> vSets;

 private:
  Mavix::CParameterStore _store;
};

}  // namespace MavixTest
