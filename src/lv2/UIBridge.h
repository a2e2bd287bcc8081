// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/ui/ui.h>

#include "editor/Plugin.h"
#include "editor/ProcessingRateSink.h"
#include "engine/ParameterStore.h"
#include "lv2/PortModel.h"

namespace Mavix::LV2 {

// The bridge through which the X11 view controller reaches an LV2 instance:
// the UI lives apart from the DSP, so values arrive as port events and leave
// through the host's write function, converted by the port mapping; a drag
// is bracketed by the host's touch feature when it offers one.
class CUIBridge : public CPlugin {
 public:
  CUIBridge(LV2UI_Write_Function a_fnWrite, LV2UI_Controller a_pController, const LV2UI_Touch* a_pTouch,
            const LV2UI_Resize* a_pResize, float a_fHostRate = 44100.0f);

  // The rate the curve is drawn at: the host's sample rate and the factor
  // the Oversampling port selects.
  SProcessingRate ProcessingRate();

  // A control port's value as the host reports it.
  void PortValueTake(uint32_t a_nPort, float a_fValue);

  void paramAutomationBegin(int32_t a_nTag) override;
  void paramValueSet(int32_t a_nTag, float a_fValue) override;
  void paramAutomationEnd(int32_t a_nTag) override;
  float paramValueGet(int32_t a_nTag) override;
  void setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) override;
  // The state belongs to the DSP side; the UI has none to give or take.
  std::optional<StrA> txpExport(bool) override { return std::nullopt; }
  bool txpApply(const std::optional<StrA>&) override { return false; }
  // The indicator comes in as a port event.
  void updateIndication() override {}

 private:
  bool _ScaleWide() const;

  LV2UI_Write_Function _fnWrite;
  LV2UI_Controller _pController;
  const LV2UI_Touch* _pTouch;
  const LV2UI_Resize* _pResize;
  float _fHostRate;
  int _nFactorInUse = 1;
  float _afPort[PORT_FLOAT_COUNT] = {};
};

}  // namespace Mavix::LV2
