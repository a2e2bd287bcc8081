// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack/StoreEditorHost.h"

#include "engine/PluginDSP.h"

namespace Mavix::Jack {

float CStoreEditorHost::paramValueGet(int32_t a_nTag) { return _rDSP.ParamLoad(a_nTag, true); }

void CStoreEditorHost::paramValueSet(int32_t a_nTag, float a_fValue) {
  _rDSP.ParamStore(a_nTag, a_fValue, true);
}

void CStoreEditorHost::setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) {
  // Calling an empty std::function throws, so a resize request that comes before ResizeHandlerSet
  // is dropped.
  if (_fnResize) _fnResize(a_nWidth, a_nHeight);
}

SProcessingRate CStoreEditorHost::ProcessingRate() {
  return {_rDSP.ProcessingHostRate(), _rDSP.ProcessingFactor()};
}

// The pointer leads into the core, which keeps ownership; it must not be used after the core is
// gone.
CAnalyserTap* CStoreEditorHost::AnalyserTap() { return &_rDSP.AnalyserTap(); }

}  // namespace Mavix::Jack
