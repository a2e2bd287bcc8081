// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/PluginViewController.h"

namespace Mavix {

// The controller of an instance without a window of its own: it keeps the
// bridge, reports a fixed size, attaches to nothing (it never touches the
// parent window it is given) and hands texts back unchanged.
class CHeadlessViewController : public CPluginViewController {
 public:
  static constexpr int32_t WIDTH = 900;
  static constexpr int32_t HEIGHT = 420;

  bool Init(std::shared_ptr<CPlugin> a_piPlugin) override;
  int32_t Width() override { return WIDTH; }
  int32_t Height() override { return HEIGHT; }
  bool ParentAttach(void*) override { return true; }
  void ParentDetach() override {}
  void DeInit() override;
  std::optional<StrA> OnTXPExport(const std::optional<StrA>& a_rszText, bool) override { return a_rszText; }
  void OnTXPApply(const std::optional<StrA>&, bool) override {}

 private:
  std::shared_ptr<CPlugin> _piPlugin;
};

}  // namespace Mavix
