// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "editor/EditorHost.h"
#include "foundation/Str.h"

// The bridge through which the view controller reaches its instance, and so
// the editor host of the VST editor. Each message acts alone: the bridge
// checks no order and keeps no state beyond the instance pointer. The
// messages are virtual so that a controller living in another module always
// runs the plug-in's own code. Main thread only.
class CPlugin_base : public Mavix::CEditorHost {
 public:
  CPlugin_base() = default;
  virtual ~CPlugin_base() = default;
  CPlugin_base(const CPlugin_base&) = delete;
  CPlugin_base& operator=(const CPlugin_base&) = delete;

  // The instance as its Mavix::CVSTDSP part; owned by nobody here.
  virtual void setDSP(void* a_piDSP);
  // Automation gestures and values, by parameter tag; values are normalised.
  void paramAutomationBegin(int32_t a_nTag) override;
  void paramValueSet(int32_t a_nTag, float a_fValue) override;
  void paramAutomationEnd(int32_t a_nTag) override;
  float paramValueGet(int32_t a_nTag) override;
  void setHostEditorSize(int32_t a_nWidth, int32_t a_nHeight) override;
  // The state as a textual patch; absent without an instance.
  virtual std::optional<Mavix::StrA> txpExport(bool a_bIsPreset);
  virtual bool txpApply(const std::optional<Mavix::StrA>& a_rszText);
  // Converts an FXP preset into a textual patch without applying it; needs no instance.
  virtual std::optional<Mavix::StrA> fxpToTXP(const void* a_pPatch, uint64_t a_cbPatchSize,
                                              const std::optional<Mavix::StrA>& a_rszPatchName);
  // Takes the output peaks into the overload indicator (tag -3).
  void updateIndication() override;
  // What the instance handed its editor object; without an instance, the
  // default rate and no tap.
  Mavix::SProcessingRate ProcessingRate() override;
  Mavix::CAnalyserTap* AnalyserTap() override;
  virtual void* DSP();

  bool Debug_AutomationBegan() const { return _Debug_bAutomationBegan; }

 protected:
  void* _piDSP = nullptr;
  bool _Debug_bAutomationBegan = false;
};

class CPlugin : public CPlugin_base {};
