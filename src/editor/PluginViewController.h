// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/Str.h"

class CPlugin;

namespace Mavix {

// What the editor object expects of the view that draws the editor. A text is
// absent (an empty optional) where the framework would have passed no string;
// every text present is valid UTF-8.
class CPluginViewController {
 public:
  CPluginViewController() = default;
  virtual ~CPluginViewController() = default;
  CPluginViewController(const CPluginViewController&) = delete;
  CPluginViewController& operator=(const CPluginViewController&) = delete;

  // The controller keeps the bridge for as long as it uses it: the editor
  // object holds no reference of its own. The result is not used.
  virtual bool Init(std::shared_ptr<CPlugin> a_piPlugin) = 0;
  // The editor size; only the low 16 bits of each are used.
  virtual int32_t Width() = 0;
  virtual int32_t Height() = 0;
  // The host's parent window (an X11 window id on Linux). The result is not used.
  virtual bool ParentAttach(void* a_pParent) = 0;
  virtual void ParentDetach() = 0;
  // The instance is being destroyed: from here on the bridge must not be called.
  virtual void DeInit() = 0;
  // Returns the header of an exported patch, possibly with additions of its
  // own; none of them may look like a parameter line.
  virtual std::optional<StrA> OnTXPExport(const std::optional<StrA>& a_rszText, bool a_bIsPreset) = 0;
  // A patch about to be applied, before any parameter changes.
  virtual void OnTXPApply(const std::optional<StrA>& a_rszText, bool a_bIsPreset) = 0;
  // The host's idle call, on the GUI thread: where a window handles its events.
  virtual void Idle() {}
};

using ViewControllerFactory = std::function<std::shared_ptr<CPluginViewController>()>;

// Every editor object creates its controller through the factory installed
// here. Installing an empty factory restores the default one. Returns the
// factory that was installed before. Main thread only.
ViewControllerFactory SetViewControllerFactory(ViewControllerFactory a_fnFactory);
std::shared_ptr<CPluginViewController> ViewControllerCreate();

}  // namespace Mavix
