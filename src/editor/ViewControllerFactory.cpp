// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include "editor/HeadlessViewController.h"
#include "editor/PluginViewController.h"

namespace Mavix {

namespace {

std::shared_ptr<CPluginViewController> _HeadlessViewControllerCreate() {
  return std::make_shared<CHeadlessViewController>();
}

// Built on first use, so a factory installed from a static initialiser finds it ready.
ViewControllerFactory& _InstalledFactory() {
  static ViewControllerFactory s_fnFactory = _HeadlessViewControllerCreate;
  return s_fnFactory;
}

}  // namespace

ViewControllerFactory SetViewControllerFactory(ViewControllerFactory a_fnFactory) {
  if (!a_fnFactory) a_fnFactory = _HeadlessViewControllerCreate;
  return std::exchange(_InstalledFactory(), std::move(a_fnFactory));
}

std::shared_ptr<CPluginViewController> ViewControllerCreate() { return _InstalledFactory()(); }

}  // namespace Mavix
