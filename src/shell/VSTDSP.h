// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "foundation/Str.h"
#include "platform/vst24/AudioEffectX.h"

namespace Mavix {

class CVSTGUI;

// The host adapter: every host request arrives in a VST override, which does
// nothing but forward to one of the `_ByHost_` operations below; a device
// class overrides those it needs. Parameter edits go back to the host through
// the `ToHost_` reports, by parameter tag.
class CVSTDSP : public AudioEffectX {
 public:
  CVSTDSP(audioMasterCallback a_pHostCallback, int32_t a_nParams, const char* a_szVendor,
          const char* a_szProduct, const char* a_szEffect, CVSTGUI* a_pEditor);
  ~CVSTDSP() override;

  // Host-facing overrides of the VST base classes.
  void open() override;
  void close() override;
  void suspend() override;
  void resume() override;
  void setSampleRate(float a_fRate) override;
  void setBlockSize(VstInt32 a_nSize) override;
  void processReplacing(float** a_ppInputs, float** a_ppOutputs, VstInt32 a_nFrames) override;
  void setParameter(VstInt32 a_nIndex, float a_fValue) override;
  float getParameter(VstInt32 a_nIndex) override;
  void setParameterAutomated(VstInt32 a_nIndex, float a_fValue) override;
  VstInt32 getProgram() override;
  void setProgram(VstInt32 a_nProgram) override;
  void setProgramName(char* a_szName) override;
  void getProgramName(char* a_szName) override;
  void getParameterLabel(VstInt32 a_nIndex, char* a_szText) override;
  void getParameterDisplay(VstInt32 a_nIndex, char* a_szText) override;
  void getParameterName(VstInt32 a_nIndex, char* a_szText) override;
  VstInt32 getChunk(void** a_ppData, bool a_bIsPreset) override;
  VstInt32 setChunk(void* a_pData, VstInt32 a_cbSize, bool a_bIsPreset) override;
  bool getProgramNameIndexed(VstInt32 a_nCategory, VstInt32 a_nIndex, char* a_szText) override;
  bool getInputProperties(VstInt32 a_nIndex, VstPinProperties* a_pProperties) override;
  bool getOutputProperties(VstInt32 a_nIndex, VstPinProperties* a_pProperties) override;
  VstInt32 startProcess() override;
  VstInt32 stopProcess() override;
  bool getEffectName(char* a_szText) override;
  bool getVendorString(char* a_szText) override;
  bool getProductString(char* a_szText) override;
  VstInt32 getPlugCategory() override;

  // What the host asks for; the device overrides these.
  virtual void _ByHost_ProcessInplace(float** a_ppBuffers, float** a_ppSideChain, int32_t a_nFrames,
                                      void* a_pExtra);
  virtual bool _ByHost_PluginGetName(char* a_szText) const;
  virtual bool _ByHost_PluginGetVendor(char* a_szText) const;
  virtual bool _ByHost_PluginGetFxName(char* a_szText) const;
  virtual int32_t _ByHost_PluginGetCategory() const;
  virtual void _ByHost_ParamGetUnits(int a_nIndex, char* a_szText) const = 0;
  virtual void _ByHost_ParamGetValueString(int a_nIndex, char* a_szText) const = 0;
  virtual void _ByHost_ParamGetName(int a_nIndex, char* a_szText) const = 0;
  virtual void _ByHost_ParamSet(int a_nIndex, float a_fValue);
  virtual float _ByHost_ParamGet(int a_nIndex) const;
  virtual int _ByHost_StateChunkGet(void** a_ppData, bool a_bIsPreset);
  virtual int _ByHost_StateChunkSet(void* a_pData, int a_cbSize, bool a_bIsPreset);
  virtual void _ByHost_ProgramNameSet(const char* a_szText);
  virtual void _ByHost_ProgramNameGetCur(char* a_szText) const;
  virtual bool _ByHost_ProgramNameGetByIndex(int a_nIndex, char* a_szText) const;
  virtual int32_t _ByHost_ProgramGetIndex() const;
  virtual void _ByHost_ProgramSetByIndex(int a_nIndex);
  virtual void _ByHost_Open();
  virtual void _ByHost_Close();
  virtual void _ByHost_Suspend();
  virtual void _ByHost_Resume();
  virtual int32_t _ByHost_ProcessStart();
  virtual int32_t _ByHost_ProcessStop();
  virtual void _ByHost_SetSampleRate(float a_fRate);
  virtual void _ByHost_SetMaxBlockSize(int32_t a_nFrames);
  virtual bool _ByHost_GetInputProperties(int a_nIndex, VstPinProperties* a_pProperties);
  virtual bool _ByHost_GetOutputProperties(int a_nIndex, VstPinProperties* a_pProperties);
  virtual void ParamValueSet(int a_nTag, float a_fValue, bool a_bNormalised) = 0;
  virtual float ParamValueGet(int a_nTag, bool a_bNormalised) const = 0;
  // Reads and resets the output peaks into the overload indicator; the
  // engine behind the device does it, the adapter has none.
  virtual void IndicationUpdate() {}

  // Reports to the host, by parameter tag; a tag outside the tag table sends nothing.
  void ToHost_ParamAutomateBegin(int a_nTag);
  void ToHost_ParamAutomateEnd(int a_nTag);
  void ToHost_ParamAutomateSend(int a_nTag, float a_fValue);

  void SetPatchName(const StrA& a_rszName);
  void ProgramSet(int a_nProgram);

  // The state as a textual patch, and the chunks that carry it to the host.
  StrA TXPExport(bool a_bIsPreset);
  bool PluginChunkSet_TXP(const StrA& a_rszText, bool a_bIsPreset);
  int PluginChunkGet(void** a_ppData, bool a_bIsPreset);
  bool PluginChunkSet(const void* a_pData, int a_cbSize, bool a_bIsPreset);

  CVSTGUI* EditorObject() const { return _pEditor; }

 protected:
  CVSTGUI* _pEditor;  // owned by the AudioEffect base once registered with setEditor

 private:
  static int _HostIndexOfTag(int a_nTag);

  StrA _szVendorName;
  StrA _szProductName;
  StrA _szEffectName;
  float _fSampleRate = 44100.0f;
  uint8_t* _pChunk = nullptr;
};

}  // namespace Mavix
