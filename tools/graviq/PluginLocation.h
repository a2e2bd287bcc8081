// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace Graviq {

// The plug-in module to host when no --plugin is given: MavixGraviq.so beside
// the graviq executable, then the one built with it when graviq runs from a
// build tree (found relative to graviq, so a copied or moved tree works), then the folders of VST_PATH and LXVST_PATH (colon-separated),
// then ~/.vst, ~/.lxvst, /usr/local/lib/vst and /usr/lib/vst. A CToolError
// lists the places tried when none holds it.
std::string PluginLocateDefault();

}  // namespace Graviq
