// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/PluginDSP.h"
#include "shell/VSTDSP.h"

namespace Mavix {

// The equaliser instance the host holds: engine state first, so every
// parameter has its default before the adapter exists, then the adapter.
class CDeviceDSP : public CPluginDSP, public CVSTDSP {
 public:
  explicit CDeviceDSP(audioMasterCallback a_pHostCallback);
  ~CDeviceDSP() override = default;

  void _ByHost_ProcessInplace(float** a_ppBuffers, float** a_ppSideChain, int32_t a_nFrames,
                              void* a_pExtra) override;
  void _ByHost_SetSampleRate(float a_fRate) override;
  void _ByHost_SetMaxBlockSize(int32_t a_nFrames) override;
  void _ByHost_ParamGetUnits(int a_nIndex, char* a_szText) const override;
  void _ByHost_ParamGetValueString(int a_nIndex, char* a_szText) const override;
  void _ByHost_ParamGetName(int a_nIndex, char* a_szText) const override;
  void ParamValueSet(int a_nTag, float a_fValue, bool a_bNormalised) override;
  float ParamValueGet(int a_nTag, bool a_bNormalised) const override;
  void IndicationUpdate() override { CPluginDSP::IndicationUpdate(); }
};

}  // namespace Mavix
