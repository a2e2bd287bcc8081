// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include "engine/PluginDSP.h"
#include "lv2/AnalyserSender.h"
#include "lv2/PortModel.h"

namespace Mavix::LV2 {

// One LV2 instance: the format-neutral core the VST module's device is built
// on, called directly, so the audio path and the state text are the VST
// module's own. The host owns the control ports' values, so they are the
// truth: each block stores the ports whose values moved, and the first block
// and the first after a restore store every port, so that sound and ports
// never part.
class CPluginInstance {
 public:
  // Without the host's URID map the instance processes audio as ever; the
  // analyser ports stay silent, the host's options go unread and the state
  // interface refuses (its keys and types are URIDs).
  static CPluginInstance* Create(double a_fRate, const LV2_Feature* const* a_ppFeatures);
  ~CPluginInstance();
  CPluginInstance(const CPluginInstance&) = delete;
  CPluginInstance& operator=(const CPluginInstance&) = delete;

  void PortConnect(uint32_t a_nPort, void* a_pData);
  void Run(uint32_t a_nFrames);
  bool StateAvailable() const { return _bMapped; }

  LV2_State_Status StateSave(LV2_State_Store_Function a_fnStore, LV2_State_Handle a_hState);
  LV2_State_Status StateRestore(LV2_State_Retrieve_Function a_fnRetrieve, LV2_State_Handle a_hState);

 private:
  CPluginInstance(LV2_URID_Map* a_pMap, LV2_Log_Log* a_pLog, double a_fRate);
  void _PortsTransfer();
  void _PortsRetake();

  CPluginDSP _dsp;
  bool _bMapped;
  LV2_URID _uridString = 0;
  LV2_URID _uridPatchKey = 0;
  LV2_Log_Logger _logger{};

  const float* _apfIn[2] = {};
  float* _apfOut[2] = {};
  const float* _apfControl[PORT_PARAM_COUNT] = {};
  float* _pfIndicator = nullptr;
  CAnalyserSender _analyser;
  // The port values as last stored; NaN until the first block stores them
  // all, and again after a restore (never concurrent with run).
  float _afSeen[PORT_PARAM_COUNT];
  uint32_t _nIndicationPeriod = 0;
  uint32_t _nFramesSinceIndication = 0;
};

}  // namespace Mavix::LV2
