// SPDX-License-Identifier: GPL-3.0-or-later
#include "Session.h"

#include <algorithm>
#include <cmath>

#include "PatchCoverage.h"
#include "PluginLocation.h"

namespace Graviq {

// Ties one command line to one plug-in module and hands out instances set up from that line. The
// session keeps only a reference to the command line, so that object must outlive it.
// SettingsApply runs up to twice per instance, and the later call wins where both set the same
// parameter.
CSession::CSession(SCommandLine const& a_rLine)
    : _rLine(a_rLine), _module(a_rLine.szPlugin.empty() ? PluginLocateDefault() : a_rLine.szPlugin) {}

std::unique_ptr<CPluginInstance> CSession::InstanceConfigured(SSettings const* a_pFirst) {
  std::unique_ptr<CPluginInstance> pInstance = _module.InstanceCreate();
  if (a_pFirst) SettingsApply(*pInstance, *a_pFirst);
  SettingsApply(*pInstance, _rLine.settings);
  // The flag belongs to the session, so further instances do not repeat the warnings.
  if (!_bPatchesChecked)
    for (std::string const& rszFile : _rLine.settings.vszPatchFiles) PatchCoverageCheck(*pInstance, rszFile, _rLine.bStrict);
  _bPatchesChecked = true;
  return pInstance;
}

std::vector<std::string> CSession::InputFiles(std::vector<std::string> const& a_rvszMore) const {
  std::vector<std::string> vszFiles = _rLine.settings.vszPatchFiles;
  vszFiles.push_back(_module.Path());
  vszFiles.insert(vszFiles.end(), a_rvszMore.begin(), a_rvszMore.end());
  return vszFiles;
}

void PluginSettle(CPluginInstance& a_rPlugin, double a_fRate) {
  const int nBlock = a_rPlugin.MaxBlock();
  std::vector<float> vfSilence(static_cast<size_t>(nBlock), 0.0f), vfLeft(vfSilence), vfRight(vfSilence);
  // At 44100 Hz this is 22050 frames; with blocks of 1024, that means 21 full ones and a last one
  // of 546.
  long nLeft = static_cast<long>(std::ceil(0.5 * a_fRate));
  while (nLeft > 0) {
    const int nFrames = static_cast<int>(std::min<long>(nLeft, nBlock));
    a_rPlugin.Process(vfSilence.data(), vfSilence.data(), vfLeft.data(), vfRight.data(), nFrames);
    nLeft -= nFrames;
  }
}

}  // namespace Graviq
