// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "engine/stages/ProcessingRate.h"

namespace Mavix {

class CAnalyserTap;

// What a view needs of whatever hosts it: the VST bridge over an instance,
// or a format's UI over its ports. The parameter messages keep the bridge's
// names, so the bridge is a host as it stands. Values are normalised and
// addressed by tag, the indicator's tag included. GUI thread only.
class CEditorHost {
 public:
  virtual float paramValueGet(int32_t a_nTag) = 0;
  virtual void paramValueSet(int32_t a_nTag, float a_fValue) = 0;
  // A gesture brackets the values a drag or a click sets.
  virtual void paramAutomationBegin(int32_t a_nTag) = 0;
  virtual void paramAutomationEnd(int32_t a_nTag) = 0;
  // Asks the host to give the editor this size; a host may decline.
  virtual void setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) = 0;
  // Brings the indicator's value up to date before it is read. A host whose
  // indicator arrives by itself (as a port event) has nothing to do.
  virtual void updateIndication() {}
  // The rate the curve is drawn at, asked when the window opens and at every idle.
  virtual SProcessingRate ProcessingRate() = 0;
  // Where the analyser takes its samples, asked when the window opens; null
  // for none. The tap outlives the view's use of it: the view lets go of it
  // when its window goes.
  virtual CAnalyserTap* AnalyserTap() = 0;

 protected:
  ~CEditorHost() = default;
};

}  // namespace Mavix
