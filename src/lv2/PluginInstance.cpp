// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/PluginInstance.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/params/ParameterModel.h"
#include "patch/CoreState.h"
#include "patch/TXPReader.h"

namespace Mavix::LV2 {

namespace {

// The largest block the host announces, or 0 when it says nothing (or gives
// no map to read its options with).
int _MaxBlockOf(const LV2_Options_Option* a_pOptions, LV2_URID_Map* a_pMap) {
  if (!a_pOptions || !a_pMap) return 0;
  const LV2_URID uridInt = a_pMap->map(a_pMap->handle, LV2_ATOM__Int);
  const LV2_URID uridMax = a_pMap->map(a_pMap->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID uridNominal = a_pMap->map(a_pMap->handle, LV2_BUF_SIZE__nominalBlockLength);
  int nMax = 0, nNominal = 0;
  for (const LV2_Options_Option* p = a_pOptions; p->key != 0; ++p) {
    if (p->type != uridInt || p->size != sizeof(int32_t) || !p->value) continue;
    const int32_t n = *static_cast<const int32_t*>(p->value);
    if (p->key == uridMax) nMax = n;
    if (p->key == uridNominal) nNominal = n;
  }
  return nMax > 0 ? nMax : nNominal;
}

}  // namespace

CPluginInstance* CPluginInstance::Create(double a_fRate, const LV2_Feature* const* a_ppFeatures) {
  auto* pMap = static_cast<LV2_URID_Map*>(lv2_features_data(a_ppFeatures, LV2_URID__map));
  auto* pLog = static_cast<LV2_Log_Log*>(lv2_features_data(a_ppFeatures, LV2_LOG__log));
  std::unique_ptr<CPluginInstance> pInstance(new CPluginInstance(pMap, pLog, a_fRate));
  pInstance->_dsp.SampleRateSet(static_cast<float>(a_fRate));
  pInstance->_nIndicationPeriod = static_cast<uint32_t>(std::max(a_fRate, 0.0) * 0.12);
  const auto* pOptions =
      static_cast<const LV2_Options_Option*>(lv2_features_data(a_ppFeatures, LV2_OPTIONS__options));
  // Without the option the engine's default buffers serve, as in a VST host
  // that announces nothing; longer blocks are run in pieces of that length.
  if (const int nBlock = _MaxBlockOf(pOptions, pMap); nBlock > 0) pInstance->_dsp.MaxBlockSizeSet(nBlock);
  return pInstance.release();
}

CPluginInstance::CPluginInstance(LV2_URID_Map* a_pMap, LV2_Log_Log* a_pLog, double a_fRate)
    : _bMapped(a_pMap != nullptr), _analyser(a_pMap, a_fRate) {
  if (a_pMap) {
    _uridString = a_pMap->map(a_pMap->handle, LV2_ATOM__String);
    _uridPatchKey = a_pMap->map(a_pMap->handle, STATE_PATCH_URI);
  }
  lv2_log_logger_init(&_logger, a_pMap, a_pLog);
  for (float& f : _afSeen) f = std::numeric_limits<float>::quiet_NaN();
}

CPluginInstance::~CPluginInstance() = default;

void CPluginInstance::PortConnect(uint32_t a_nPort, void* a_pData) {
  auto* pf = static_cast<float*>(a_pData);
  if (a_nPort <= PORT_IN_RIGHT) _apfIn[a_nPort - PORT_IN_LEFT] = pf;
  else if (a_nPort <= PORT_OUT_RIGHT) _apfOut[a_nPort - PORT_OUT_LEFT] = pf;
  else if (a_nPort < PORT_INDICATOR) _apfControl[a_nPort - PORT_PARAM_FIRST] = pf;
  else if (a_nPort == PORT_INDICATOR) _pfIndicator = pf;
  else if (a_nPort == PORT_ANALYSER_REQUEST) _analyser.RequestsConnect(a_pData);
  else if (a_nPort == PORT_ANALYSER_FRAMES) _analyser.FramesConnect(a_pData);
}

void CPluginInstance::_PortsTransfer() {
  float afNow[PORT_PARAM_COUNT];
  for (uint32_t i = 0; i < PORT_PARAM_COUNT; ++i) afNow[i] = _apfControl[i] ? *_apfControl[i] : _afSeen[i];
  auto moved = [&](uint32_t i) { return std::memcmp(&afNow[i], &_afSeen[i], sizeof(float)) != 0; };
  auto store = [&](uint32_t i) {
    const int nTag = TagOfPort(PORT_PARAM_FIRST + i);
    const bool bWide = _dsp.ParamLoad(TAG_SCALE, false) != 0.0f;
    _dsp.ParamStore(nTag, StoreValueOfPort(nTag, afNow[i], bWide), false);
    _afSeen[i] = afNow[i];
  };
  // Scale first: a band port holds dB, and what it stores depends on Scale.
  const uint32_t iScale = PortOfTag(TAG_SCALE) - PORT_PARAM_FIRST;
  const bool bScaleMoved = moved(iScale);
  if (bScaleMoved) store(iScale);
  for (uint32_t i = 0; i < PORT_PARAM_COUNT; ++i) {
    if (i == iScale) continue;
    const int nTag = TagOfPort(PORT_PARAM_FIRST + i);
    const bool bBand = nTag >= TAG_BAND_FIRST && nTag <= TAG_BAND_LAST;
    if (moved(i) || (bBand && bScaleMoved && !std::isnan(afNow[i]))) store(i);
  }
}

void CPluginInstance::Run(uint32_t a_nFrames) {
  _PortsTransfer();
  _analyser.BlockBegin(_dsp.AnalyserTap());
  if (_apfIn[0] && _apfIn[1] && _apfOut[0] && _apfOut[1] && a_nFrames > 0) {
    // The core processes in place; a host may hand the same buffer for both.
    for (int ch = 0; ch < 2; ++ch)
      if (_apfIn[ch] != _apfOut[ch]) std::memmove(_apfOut[ch], _apfIn[ch], sizeof(float) * a_nFrames);
    _dsp.Process(_apfOut, 2, static_cast<int>(a_nFrames));
  }
  _analyser.BlockEnd(_dsp.AnalyserTap(), a_nFrames);
  // The meters hold their peaks between takes: taken every 120 ms of audio,
  // as often as the editor polls them, a short overload stays visible to a
  // host that reads the port at its display rate.
  _nFramesSinceIndication += a_nFrames;
  if (_nFramesSinceIndication >= _nIndicationPeriod) {
    _nFramesSinceIndication = 0;
    _dsp.IndicationUpdate();
  }
  if (_pfIndicator) *_pfIndicator = _dsp.ParamLoad(TAG_INDICATOR, false);
}

// A save may run while run() goes on: it reads the parameter store alone,
// whose fields are read and written whole; the port buffers belong to the
// host's audio thread. The patch therefore holds what the last block took
// from the ports, to three decimals; the host saves the exact port values
// beside it.
LV2_State_Status CPluginInstance::StateSave(LV2_State_Store_Function a_fnStore, LV2_State_Handle a_hState) {
  const StrA szPatch = TXP::CoreStateText(_dsp);
  return a_fnStore(a_hState, _uridPatchKey, szPatch.c_str(), szPatch.size() + 1, _uridString,
                   LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status CPluginInstance::StateRestore(LV2_State_Retrieve_Function a_fnRetrieve,
                                               LV2_State_Handle a_hState) {
  size_t cbValue = 0;
  uint32_t nType = 0, nFlags = 0;
  const void* pValue = a_fnRetrieve(a_hState, _uridPatchKey, &cbValue, &nType, &nFlags);
  // A state of port values alone (a host's default preset): the ports bring it.
  if (!pValue) {
    _PortsRetake();
    return LV2_STATE_SUCCESS;
  }
  const auto* pch = static_cast<const char*>(pValue);
  const void* pZero = cbValue ? std::memchr(pch, 0, cbValue) : nullptr;
  if (nType != _uridString || !pZero) {
    lv2_log_error(&_logger, "Mavix Graviq: the saved patch is not a text; nothing restored\n");
    return LV2_STATE_ERR_BAD_TYPE;
  }
  const StrA szPatch(std::string(pch, static_cast<const char*>(pZero)));
  // A garbled state must change nothing: the strict reading takes it whole or not at all.
  const TXP::SPatchReading reading = TXP::PatchRead(szPatch, TXP::eStrictness::Strict);
  if (!reading.bTaken) {
    lv2_log_error(&_logger, "Mavix Graviq: the saved patch is garbled or not ours; nothing restored\n");
    return LV2_STATE_ERR_UNKNOWN;
  }
  TXP::CoreReadingApply(_dsp, reading);
  _PortsRetake();
  return LV2_STATE_SUCCESS;
}

// The host restores the port values around the state: the next block takes
// every connected port as it then is, exactly, over what the patch set. The
// patch keeps only what no port carries (an unconnected port's parameter).
// So a state whose patch and ports disagree (a preset holding a patch alone,
// whose ports the host leaves as they were) sounds as its ports say: the
// plug-in cannot move the host's ports, so following the patch would part
// the sound from the controls until the next port move wiped it.
void CPluginInstance::_PortsRetake() {
  for (float& f : _afSeen) f = std::numeric_limits<float>::quiet_NaN();
}

}  // namespace Mavix::LV2
