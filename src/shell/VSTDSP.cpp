// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/VSTDSP.h"

#include <algorithm>
#include <cstring>

#include "editor/VSTGUI.h"
#include "product/ProductConstants.h"
#include "shell/TagTable.h"

namespace Mavix {

namespace {

// Exactly a_cbField bytes: the text, then NUL bytes (no terminator when the
// text fills the field).
bool _CopyNameField(const char* a_szName, char* a_szField, size_t a_cbField) {
  // The dispatcher forwards name requests without checking the pointer, so null is caught here and
  // reported as false.
  if (!a_szField) return false;
  // With the 12 characters of "Mavix Graviq" and a 32-byte field, 12 bytes are copied and 20 are
  // zeroed.
  const size_t cbName = std::min(std::strlen(a_szName), a_cbField);
  std::memcpy(a_szField, a_szName, cbName);
  std::memset(a_szField + cbName, 0, a_cbField - cbName);
  return true;
}

// The first kVstMaxProgNameLen bytes of the name, NUL-padded, then a NUL as the last byte.
void _CopyProgramName(const StrA& a_rszName, char* a_szText) {
  // Writes 25 bytes in total, so the buffer must be that large and not null. A name of 30
  // characters keeps its first 24, and the byte at index 24 ends the string.
  _CopyNameField(a_rszName.c_str(), a_szText, kVstMaxProgNameLen);
  a_szText[kVstMaxProgNameLen] = 0;
}

}  // namespace

// Declares 0 programs to the base. The editor pointer is stored but not owned here, and may be
// null until a derived class sets it.
CVSTDSP::CVSTDSP(audioMasterCallback a_pHostCallback, int32_t a_nParams, const char* a_szVendor,
                 const char* a_szProduct, const char* a_szEffect, CVSTGUI* a_pEditor)
    : AudioEffectX(a_pHostCallback, 0, a_nParams),
      _pEditor(a_pEditor),
      _szVendorName(a_szVendor),
      _szProductName(a_szProduct),
      _szEffectName(a_szEffect) {
  // With no programs there is no valid index, so -1 stands for "none". ProgramSet keeps that value
  // when it is given a negative index.
  curProgram = -1;
  // Replaces the base defaults of one input and two outputs. processReplacing takes its channel
  // count from these fields.
  setNumInputs(2);
  setNumOutputs(2);
  canProcessReplacing(true);
  // Tells the host to save and restore state through getChunk and setChunk.
  programsAreChunks(true);
  cEffect.version = APP::VERSION_VST24;
  cEffect.uniqueID = APP::ID_VST24;
}

CVSTDSP::~CVSTDSP() {
  delete[] _pChunk;
  _pChunk = nullptr;
}

// --- Host-facing overrides: bookkeeping the base expects, then forward. ---

void CVSTDSP::open() { _ByHost_Open(); }
void CVSTDSP::close() { _ByHost_Close(); }
void CVSTDSP::suspend() { _ByHost_Suspend(); }
void CVSTDSP::resume() { _ByHost_Resume(); }

// The base member is updated here because this override replaces the base setter, and
// getSampleRate reads that member. It is set before the hook runs, so the hook already sees the
// new rate.
void CVSTDSP::setSampleRate(float a_fRate) {
  sampleRate = a_fRate;
  _ByHost_SetSampleRate(a_fRate);
}

void CVSTDSP::setBlockSize(VstInt32 a_nSize) {
  blockSize = a_nSize;
  _ByHost_SetMaxBlockSize(a_nSize);
}

void CVSTDSP::processReplacing(float** a_ppInputs, float** a_ppOutputs, VstInt32 a_nFrames) {
  // A negative count or missing buffers: nothing to process.
  if (a_nFrames < 0 || !a_ppInputs || !a_ppOutputs) return;
  // With 4 inputs and 2 outputs this gives 2, so only the main pair is copied and the other inputs
  // are left for the side chain.
  const int nChannels = std::min(cEffect.numInputs, cEffect.numOutputs);
  // All main channels are checked before anything is copied, so a missing one leaves every output
  // untouched.
  for (int c = 0; c < nChannels; ++c)
    if (!a_ppInputs[c] || !a_ppOutputs[c]) return;
  // Processing works in place on the outputs, so the input is moved there first. A host may pass
  // the same buffer for both, which needs no copy, and memmove also copes with buffers that partly
  // overlap.
  for (int c = 0; c < nChannels; ++c)
    if (a_ppInputs[c] != a_ppOutputs[c])
      std::memmove(a_ppOutputs[c], a_ppInputs[c], sizeof(float) * static_cast<size_t>(a_nFrames));
  // Inputs 2 and 3 form the side chain, but only when exactly 4 inputs are declared. With the 2
  // set in the constructor it is null.
  float** ppSideChain = cEffect.numInputs == 4 ? a_ppInputs + 2 : nullptr;
  _ByHost_ProcessInplace(a_ppOutputs, ppSideChain, a_nFrames, nullptr);
}

// The host's index becomes a tag in _ByHost_ParamSet, and ParamValueSet then stores the value.
void CVSTDSP::setParameter(VstInt32 a_nIndex, float a_fValue) { _ByHost_ParamSet(a_nIndex, a_fValue); }
float CVSTDSP::getParameter(VstInt32 a_nIndex) { return _ByHost_ParamGet(a_nIndex); }

// Only reports: the value is already stored by the time any caller gets here.
void CVSTDSP::setParameterAutomated(VstInt32 a_nIndex, float a_fValue) {
  callHost(audioMasterAutomate, a_nIndex, 0, nullptr, a_fValue);
}

// The program, parameter, chunk and name overrides below only forward to the _ByHost_ methods, so
// a derived class changes behaviour there and leaves these alone.
VstInt32 CVSTDSP::getProgram() { return _ByHost_ProgramGetIndex(); }
void CVSTDSP::setProgram(VstInt32 a_nProgram) { _ByHost_ProgramSetByIndex(a_nProgram); }
void CVSTDSP::setProgramName(char* a_szName) { _ByHost_ProgramNameSet(a_szName); }
void CVSTDSP::getProgramName(char* a_szName) { _ByHost_ProgramNameGetCur(a_szName); }
void CVSTDSP::getParameterLabel(VstInt32 a_nIndex, char* a_szText) { _ByHost_ParamGetUnits(a_nIndex, a_szText); }
void CVSTDSP::getParameterDisplay(VstInt32 a_nIndex, char* a_szText) {
  _ByHost_ParamGetValueString(a_nIndex, a_szText);
}
void CVSTDSP::getParameterName(VstInt32 a_nIndex, char* a_szText) { _ByHost_ParamGetName(a_nIndex, a_szText); }
VstInt32 CVSTDSP::getChunk(void** a_ppData, bool a_bIsPreset) { return _ByHost_StateChunkGet(a_ppData, a_bIsPreset); }
VstInt32 CVSTDSP::setChunk(void* a_pData, VstInt32 a_cbSize, bool a_bIsPreset) {
  return _ByHost_StateChunkSet(a_pData, a_cbSize, a_bIsPreset);
}
// The category is dropped; only the index is forwarded.
bool CVSTDSP::getProgramNameIndexed(VstInt32, VstInt32 a_nIndex, char* a_szText) {
  return _ByHost_ProgramNameGetByIndex(a_nIndex, a_szText);
}
bool CVSTDSP::getInputProperties(VstInt32 a_nIndex, VstPinProperties* a_pProperties) {
  return _ByHost_GetInputProperties(a_nIndex, a_pProperties);
}
bool CVSTDSP::getOutputProperties(VstInt32 a_nIndex, VstPinProperties* a_pProperties) {
  return _ByHost_GetOutputProperties(a_nIndex, a_pProperties);
}
VstInt32 CVSTDSP::startProcess() { return _ByHost_ProcessStart(); }
VstInt32 CVSTDSP::stopProcess() { return _ByHost_ProcessStop(); }
bool CVSTDSP::getEffectName(char* a_szText) { return _ByHost_PluginGetFxName(a_szText); }
bool CVSTDSP::getVendorString(char* a_szText) { return _ByHost_PluginGetVendor(a_szText); }
bool CVSTDSP::getProductString(char* a_szText) { return _ByHost_PluginGetName(a_szText); }
VstInt32 CVSTDSP::getPlugCategory() { return _ByHost_PluginGetCategory(); }

// --- Defaults of the adapter's own operations. ---

void CVSTDSP::_ByHost_ProcessInplace(float**, float**, int32_t, void*) {}

bool CVSTDSP::_ByHost_PluginGetName(char* a_szText) const {
  return _CopyNameField(APP::TITLE, a_szText, kVstMaxProductStrLen);
}
bool CVSTDSP::_ByHost_PluginGetVendor(char* a_szText) const {
  return _CopyNameField(APP::VENDOR, a_szText, kVstMaxVendorStrLen);
}
bool CVSTDSP::_ByHost_PluginGetFxName(char* a_szText) const {
  return _CopyNameField(APP::TITLE, a_szText, kVstMaxEffectNameLen);
}
int32_t CVSTDSP::_ByHost_PluginGetCategory() const { return kPlugCategEffect; }

// Indices outside the tag table are ignored rather than read past it.
void CVSTDSP::_ByHost_ParamSet(int a_nIndex, float a_fValue) {
  if (IsHostIndex(a_nIndex)) ParamValueSet(TAG_TABLE[a_nIndex], a_fValue, true);
}
// An index outside the table reads as 0. The true asks for the normalised value, the form in which
// _ByHost_ParamSet stores it.
float CVSTDSP::_ByHost_ParamGet(int a_nIndex) const {
  return IsHostIndex(a_nIndex) ? ParamValueGet(TAG_TABLE[a_nIndex], true) : 0.0f;
}

int CVSTDSP::_ByHost_StateChunkGet(void** a_ppData, bool a_bIsPreset) {
  return PluginChunkGet(a_ppData, a_bIsPreset);
}
// Turns success into the 1 or 0 that the dispatcher returns to the host.
int CVSTDSP::_ByHost_StateChunkSet(void* a_pData, int a_cbSize, bool a_bIsPreset) {
  return PluginChunkSet(a_pData, a_cbSize, a_bIsPreset) ? 1 : 0;
}

// The program name is kept by the editor object, so without one the new name is dropped.
void CVSTDSP::_ByHost_ProgramNameSet(const char* a_szText) {
  if (a_szText && _pEditor) _pEditor->ProgramNameSet(StrA(a_szText));
}
// Without an editor the buffer is left as it was.
void CVSTDSP::_ByHost_ProgramNameGetCur(char* a_szText) const {
  if (a_szText && _pEditor) _CopyProgramName(_pEditor->ProgramNameGet(), a_szText);
}
// No programs are declared; a host that still asks by index gets the current
// name rather than whatever its buffer held.
bool CVSTDSP::_ByHost_ProgramNameGetByIndex(int, char* a_szText) const {
  // Returns true for any index once an editor exists, even when there is no buffer to fill.
  if (!_pEditor) return false;
  if (a_szText) _CopyProgramName(_pEditor->ProgramNameGet(), a_szText);
  return true;
}

int32_t CVSTDSP::_ByHost_ProgramGetIndex() const { return curProgram; }
void CVSTDSP::_ByHost_ProgramSetByIndex(int a_nIndex) { ProgramSet(a_nIndex); }

void CVSTDSP::_ByHost_Open() {}
void CVSTDSP::_ByHost_Close() {}
void CVSTDSP::_ByHost_Suspend() {}
void CVSTDSP::_ByHost_Resume() {}
int32_t CVSTDSP::_ByHost_ProcessStart() { return 0; }
int32_t CVSTDSP::_ByHost_ProcessStop() { return 0; }
void CVSTDSP::_ByHost_SetSampleRate(float a_fRate) { _fSampleRate = a_fRate; }
void CVSTDSP::_ByHost_SetMaxBlockSize(int32_t) {}
bool CVSTDSP::_ByHost_GetInputProperties(int, VstPinProperties*) { return false; }
bool CVSTDSP::_ByHost_GetOutputProperties(int, VstPinProperties*) { return false; }

// --- Reports to the host. ---

int CVSTDSP::_HostIndexOfTag(int a_nTag) {
  // The table is in host order, not sorted by tag, so it is searched from the start. A tag the
  // host does not list gives -1, and the reports below then send nothing.
  for (int i = 0; i < HOST_PARAM_COUNT; ++i)
    if (TAG_TABLE[i] == a_nTag) return i;
  return -1;
}

// The editing side works with tags while the host knows only positions in its list, so each report
// converts first.
void CVSTDSP::ToHost_ParamAutomateBegin(int a_nTag) {
  if (const int i = _HostIndexOfTag(a_nTag); i >= 0) beginEdit(i);
}
void CVSTDSP::ToHost_ParamAutomateEnd(int a_nTag) {
  if (const int i = _HostIndexOfTag(a_nTag); i >= 0) endEdit(i);
}
// Calls the override that only notifies the host, so the value must already be stored.
void CVSTDSP::ToHost_ParamAutomateSend(int a_nTag, float a_fValue) {
  if (const int i = _HostIndexOfTag(a_nTag); i >= 0) setParameterAutomated(i, a_fValue);
}

void CVSTDSP::SetPatchName(const StrA& a_rszName) {
  if (_pEditor) _pEditor->ProgramNameSet(a_rszName);
}

void CVSTDSP::ProgramSet(int a_nProgram) {
  // A negative index selects the last program, and one past the end selects program 0. With 5
  // programs, -1 gives 4 and 7 gives 0. With no programs, -1 gives 0 - 1 = -1, which is below
  // numPrograms and so stays -1.
  const int q = a_nProgram >= 0 ? a_nProgram : numPrograms - 1;
  const int r = q < numPrograms ? q : 0;
  if (r != curProgram) curProgram = r;
}

}  // namespace Mavix
