// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A view controller that writes every message it receives into a log, so
// tests can read back what the editor object sent and in which order.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/PluginViewController.h"

namespace MavixTest {

class CRecordingViewController : public Mavix::CPluginViewController {
 public:
  bool Init(std::shared_ptr<CPlugin> a_piPlugin) override {
    log.push_back("Init");
    bridge = std::move(a_piPlugin);
    return true;
  }
  int32_t Width() override { return width; }
  int32_t Height() override { return height; }
  bool ParentAttach(void* a_pParent) override {
    log.push_back("ParentAttach " + std::to_string(reinterpret_cast<uintptr_t>(a_pParent)));
    return false;  // the editor object must not care
  }
  void ParentDetach() override { log.push_back("ParentDetach"); }
  void DeInit() override {
    log.push_back("DeInit");
    bridge.reset();
  }
  std::optional<Mavix::StrA> OnTXPExport(const std::optional<Mavix::StrA>& a_rszText,
                                         bool a_bIsPreset) override {
    log.push_back(a_bIsPreset ? "OnTXPExport preset" : "OnTXPExport state");
    received = a_rszText;
    return exportAnswer;
  }
  void OnTXPApply(const std::optional<Mavix::StrA>& a_rszText, bool a_bIsPreset) override {
    log.push_back(a_bIsPreset ? "OnTXPApply preset" : "OnTXPApply state");
    received = a_rszText;
  }
  void Idle() override { log.push_back("Idle"); }

  std::vector<std::string> log;
  std::shared_ptr<CPlugin> bridge;
  int32_t width = 640;
  int32_t height = 480;
  std::optional<Mavix::StrA> received;
  std::optional<Mavix::StrA> exportAnswer;
};

}  // namespace MavixTest
