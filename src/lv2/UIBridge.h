// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/ui/ui.h>

#include "editor/EditorHost.h"
#include "lv2/PortModel.h"

namespace Mavix::LV2 {

class CAnalyserReceiver;

// The X11 view controller's host in an LV2 UI: the UI lives apart from the
// DSP, so values arrive as port events and leave through the host's write
// function, converted by the port mapping; a drag is bracketed by the host's
// touch feature when it offers one. The indicator arrives as a port event
// and needs no refreshing.
class CUIBridge final : public CEditorHost {
 public:
  // The analyser receiver, if any, outlives the bridge's use of it.
  CUIBridge(LV2UI_Write_Function a_fnWrite, LV2UI_Controller a_pController, const LV2UI_Touch* a_pTouch,
            const LV2UI_Resize* a_pResize, float a_fHostRate = 44100.0f, CAnalyserReceiver* a_pAnalyser = nullptr);

  // A control port's value as the host reports it.
  void PortValueTake(uint32_t a_nPort, float a_fValue);

  void paramAutomationBegin(int32_t a_nTag) override;
  void paramValueSet(int32_t a_nTag, float a_fValue) override;
  void paramAutomationEnd(int32_t a_nTag) override;
  float paramValueGet(int32_t a_nTag) override;
  void setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) override;
  // The host's sample rate and the factor the Oversampling port selects.
  SProcessingRate ProcessingRate() override;
  // The receiver's tap, fed from the frames port; none without a receiver.
  CAnalyserTap* AnalyserTap() override;

 private:
  bool _ScaleWide() const;

  LV2UI_Write_Function _fnWrite;
  LV2UI_Controller _pController;
  const LV2UI_Touch* _pTouch;
  const LV2UI_Resize* _pResize;
  float _fHostRate;
  CAnalyserReceiver* _pAnalyser;
  int _nFactorInUse = 1;
  float _afPort[PORT_FLOAT_COUNT] = {};
};

}  // namespace Mavix::LV2
