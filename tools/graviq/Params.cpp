// SPDX-License-Identifier: GPL-3.0-or-later
#include "Params.h"

#include <cstdio>

#include "ParamModel.h"
#include "PluginHost.h"
#include "Session.h"
#include "StateFiles.h"

namespace Graviq {

// Prints the normalised value beside the plug-in's own display text, both read from the instance
// after the settings were applied.
int CommandParams(CSession& a_rSession) {
  std::unique_ptr<CPluginInstance> pPlugin = a_rSession.InstanceConfigured();
  // The table is what the command was asked for, so --quiet keeps it.
  std::printf("%5s  %-8s  %-8s  %-8s  %s\n", "index", "name", "value", "display", "unit");
  for (int i = 0; i < pPlugin->ParamCount(); ++i)
    std::printf("%5d  %-8s  %.6f  %-8s  %s\n", i, TextTrimmed(pPlugin->ParamName(i)).c_str(), pPlugin->ParamGet(i),
                TextTrimmed(pPlugin->ParamDisplay(i)).c_str(), TextTrimmed(pPlugin->ParamUnit(i)).c_str());
  return 0;
}

// Needs OUT as the first argument, which is read without a check of its own.
int CommandState(CSession& a_rSession) {
  std::string const& rszOut = a_rSession.Line().vszArgs[0];
  std::unique_ptr<CPluginInstance> pPlugin = a_rSession.InstanceConfigured();
  StateSave(*pPlugin, rszOut, a_rSession.InputFiles());
  // Reached only if StateSave did not throw; --quiet drops this line but the state is saved all
  // the same.
  if (!a_rSession.Line().bQuiet) std::printf("wrote %s\n", rszOut.c_str());
  return 0;
}

}  // namespace Graviq
