// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "editor/EditorHost.h"

namespace Mavix {
class CPluginDSP;
}

namespace Mavix::Jack {

// The view controller's host in the program: the core lives in the same
// process, so values go straight to its store and the analyser takes the
// core's own tap. No host records gestures, so they are no-ops.
class CStoreEditorHost final : public CEditorHost {
 public:
  explicit CStoreEditorHost(CPluginDSP& a_rDSP) : _rDSP(a_rDSP) {}

  // What a resize request from the view does (the window follows it).
  void ResizeHandlerSet(std::function<void(int, int)> a_fnResize) { _fnResize = std::move(a_fnResize); }

  float paramValueGet(int32_t a_nTag) override;
  void paramValueSet(int32_t a_nTag, float a_fValue) override;
  void paramAutomationBegin(int32_t) override {}
  void paramAutomationEnd(int32_t) override {}
  void setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) override;
  SProcessingRate ProcessingRate() override;
  CAnalyserTap* AnalyserTap() override;

 private:
  CPluginDSP& _rDSP;
  std::function<void(int, int)> _fnResize;
};

}  // namespace Mavix::Jack
