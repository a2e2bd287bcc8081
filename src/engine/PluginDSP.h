// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

#include "engine/EqualiserEngine.h"
#include "engine/params/ParameterStore.h"
#include "engine/stages/AnalyserTap.h"

namespace Mavix {

// The engine state of the plug-in: the parameter store and the equaliser
// engine, with no knowledge of the host format. The host adapter reaches it
// by parameter tag.
class CPluginDSP {
 public:
  // Largest buffer the host can make us reserve; longer blocks are processed
  // in pieces.
  static constexpr int MAX_RESERVED_FRAMES = 65536;

  CPluginDSP();
  ~CPluginDSP();
  CPluginDSP(const CPluginDSP&) = delete;
  CPluginDSP& operator=(const CPluginDSP&) = delete;

  void ParamStore(int a_nTag, float a_fValue, bool a_bNormalised);
  float ParamLoad(int a_nTag, bool a_bNormalised) const;
  static float ParamNormalised(int a_nTag, float a_fValue, bool a_bNormalised);

  // Each writes at most 8 characters and a terminator; nothing for a tag outside 2..39.
  static void ParamNameWrite(int a_nTag, char* a_szText);
  static void ParamUnitsWrite(int a_nTag, char* a_szText);
  void ParamDisplayWrite(int a_nTag, char* a_szText) const;

  // Takes the output peaks and sets the overload indicator.
  void IndicationUpdate();

  void SampleRateSet(float a_fRate);
  void MaxBlockSizeSet(int a_nFrames);
  void Process(float** a_ppBuffers, int a_nChannels, int a_nFrames);

  // The rate the processing path runs at, for views that draw its response:
  // the host's sample rate and the factor the next block runs at. Any thread.
  float ProcessingHostRate() const { return _fHostRate.load(std::memory_order_relaxed); }
  int ProcessingFactor() const;

  const CEqualiserEngine& Engine() const { return _engine; }
  // Where an open editor's analyser takes the samples of every block.
  CAnalyserTap& AnalyserTap() { return _analyserTap; }

 private:
  void _ParametersTransfer(int a_nFrames);

  CParameterStore _store;
  CEqualiserEngine _engine;
  std::atomic<float> _fHostRate{CEqualiserEngine::DEFAULT_SAMPLE_RATE};
  std::atomic<int> _nFactorInUse{1};
  // Whether every band had reached its gain at the last transfer: while it
  // had and the store has not changed, the band gains need no transfer.
  bool _bBandsSettled = false;
  CAnalyserTap _analyserTap;
};

}  // namespace Mavix
