#pragma once

#include <string>

namespace Graviq {

// The plug-in module to host when no --plugin is given: MavixGraviq.so beside
// the graviq executable, then the one this build produced, then the usual
// Linux VST folders (~/.vst, /usr/local/lib/vst, /usr/lib/vst). A CToolError
// lists the places tried when none holds it.
std::string PluginLocateDefault();

}  // namespace Graviq
