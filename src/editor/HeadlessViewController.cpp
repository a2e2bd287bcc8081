// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/HeadlessViewController.h"

#include "editor/Plugin.h"

namespace Mavix {

bool CHeadlessViewController::Init(std::shared_ptr<CPlugin> a_piPlugin) {
  _piPlugin = std::move(a_piPlugin);
  return true;
}

// The bridge is of no further use once the instance goes.
void CHeadlessViewController::DeInit() { _piPlugin.reset(); }

}  // namespace Mavix
