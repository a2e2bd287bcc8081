// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/Str.h"

// The bridge through which the view controller reaches its instance. Each
// message acts alone: the bridge checks no order and keeps no state beyond
// the instance pointer. The messages are virtual so that a controller living
// in another module always runs the plug-in's own code. Main thread only.
class CPlugin_base {
 public:
  CPlugin_base() = default;
  virtual ~CPlugin_base() = default;
  CPlugin_base(const CPlugin_base&) = delete;
  CPlugin_base& operator=(const CPlugin_base&) = delete;

  // The instance as its Mavix::CVSTDSP part; owned by nobody here.
  virtual void setDSP(void* a_piDSP);
  // Automation gestures and values, by parameter tag; values are normalised.
  virtual void paramAutomationBegin(int32_t a_nTag);
  virtual void paramValueSet(int32_t a_nTag, float a_fValue);
  virtual void paramAutomationEnd(int32_t a_nTag);
  virtual float paramValueGet(int32_t a_nTag);
  virtual void setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight);
  // The state as a textual patch; absent without an instance.
  virtual std::optional<Mavix::StrA> txpExport(bool a_bIsPreset);
  virtual bool txpApply(const std::optional<Mavix::StrA>& a_rszText);
  // Converts an FXP preset into a textual patch without applying it; needs no instance.
  virtual std::optional<Mavix::StrA> fxpToTXP(const void* a_pPatch, uint64_t a_cbPatchSize,
                                              const std::optional<Mavix::StrA>& a_rszPatchName);
  // Takes the output peaks into the overload indicator (tag -3).
  virtual void updateIndication();
  virtual void* DSP();

  bool Debug_AutomationBegan() const { return _Debug_bAutomationBegan; }

 protected:
  void* _piDSP = nullptr;
  bool _Debug_bAutomationBegan = false;
};

class CPlugin : public CPlugin_base {};
