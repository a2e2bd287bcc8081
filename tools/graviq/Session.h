// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plug-in module a command works with, and instances of it configured
// with the command line's settings.

#include <memory>
#include <vector>

#include "CommandLine.h"
#include "PluginHost.h"

namespace Graviq {

class CSession {
 public:
  explicit CSession(SCommandLine const& a_rLine);
  // A new instance (not yet started) with a_pFirst applied when given, then
  // the command line's settings. The first one checks what the textual
  // patch files set (warnings, or an error with --strict).
  std::unique_ptr<CPluginInstance> InstanceConfigured(SSettings const* a_pFirst = nullptr);
  SCommandLine const& Line() const { return _rLine; }
  std::string const& PluginPath() const { return _module.Path(); }
  // Every file the command reads, which no output may replace.
  std::vector<std::string> InputFiles(std::vector<std::string> const& a_rvszMore = {}) const;

 private:
  SCommandLine const& _rLine;
  CPluginModule _module;
  bool _bPatchesChecked = false;
};

// Runs the instance on silence for half a second in blocks of its largest
// size, so that every parameter glide has settled.
void PluginSettle(CPluginInstance& a_rPlugin, double a_fRate);

}  // namespace Graviq
