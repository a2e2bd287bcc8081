// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "engine/stages/ProcessingRate.h"
#include "foundation/Str.h"
#include "platform/vst24/AEffEditor.h"

class CPlugin;

namespace Mavix {

class CAnalyserTap;
class CPluginViewController;

// The editor object: created with the instance, it owns the view controller,
// attaches it to the host's window on request, relays textual patches to it
// and holds the host's program name. The effect it is made for must be a
// CVSTDSP (as its AudioEffect part) or null.
class CVSTGUI : public AEffEditor {
 public:
  explicit CVSTGUI(AudioEffect* a_pEffect);
  ~CVSTGUI() override;

  // Creates the bridge and the view controller; called once, right after construction.
  void Init();

  bool getRect(ERect** a_ppRect) override;
  bool open(void* a_pParent) override;
  void close() override;
  void idle() override;

  // Where the rate the instance processes at comes from; the controller
  // asks its host (the bridge) for it, which asks here.
  void ProcessingRateSourceSet(ProcessingRateSource a_fnSource) { _fnProcessingRate = std::move(a_fnSource); }
  SProcessingRate ProcessingRate() const { return _fnProcessingRate ? _fnProcessingRate() : SProcessingRate{}; }
  // Where the controller's analyser takes its samples, handed out the same way.
  void AnalyserTapSet(CAnalyserTap* a_pTap) { _pAnalyserTap = a_pTap; }
  CAnalyserTap* AnalyserTap() const { return _pAnalyserTap; }

  const StrA& ProgramNameGet() const { return _szProgramName; }
  void ProgramNameSet(const StrA& a_rszName) { _szProgramName = a_rszName; }

  // The controller sees the header of every exported patch and may add to it;
  // it is shown every accepted patch before it is applied.
  StrA OnTXPExport(const StrA& a_rszText, bool a_bIsPreset);
  void OnTXPApply(const StrA& a_rszText, bool a_bIsPreset);

  const std::shared_ptr<CPluginViewController>& ViewController() const { return _piViewController; }
  // The bridge the controller holds, while it holds one; the editor object
  // keeps no reference of its own.
  std::shared_ptr<CPlugin> Bridge() const { return _wpPlugin.lock(); }

 private:
  void _RectRefresh();

  ERect _rect{};
  std::shared_ptr<CPluginViewController> _piViewController;
  std::weak_ptr<CPlugin> _wpPlugin;
  StrA _szProgramName;
  ProcessingRateSource _fnProcessingRate;
  CAnalyserTap* _pAnalyserTap = nullptr;
};

}  // namespace Mavix
