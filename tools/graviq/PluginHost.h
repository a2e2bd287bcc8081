#pragma once

// A VST 2.4 host in miniature: loads a plug-in module with dlopen, creates
// instances through its entry point and drives them only through the AEffect
// record, the way a workstation does.

#include <memory>
#include <string>
#include <vector>

#include "platform/vst24/AEffect.h"

namespace Graviq {

class CPluginInstance;

class CPluginModule {
 public:
  // Loads the module; a file that does not load or has no entry point is a
  // CToolError naming the path.
  explicit CPluginModule(std::string const& a_rszPath);
  ~CPluginModule();
  CPluginModule(CPluginModule const&) = delete;
  CPluginModule& operator=(CPluginModule const&) = delete;

  // A new, opened instance; refuses (CToolError) anything but a stereo effect
  // with replacing processing.
  std::unique_ptr<CPluginInstance> InstanceCreate();
  std::string const& Path() const { return _szPath; }

 private:
  std::string _szPath;
  void* _pModule = nullptr;
  AEffect* (*_pEntry)(audioMasterCallback) = nullptr;
};

class CPluginInstance {
 public:
  ~CPluginInstance();  // suspends when running, then the close opcode
  CPluginInstance(CPluginInstance const&) = delete;
  CPluginInstance& operator=(CPluginInstance const&) = delete;

  int ParamCount() const { return _pEffect->numParams; }
  // Texts as the plug-in writes them, up to its terminator (trailing blanks kept).
  std::string ParamName(int a_nIndex) const;
  std::string ParamUnit(int a_nIndex) const;
  std::string ParamDisplay(int a_nIndex) const;
  float ParamGet(int a_nIndex) const;
  void ParamSet(int a_nIndex, float a_fValue);

  std::string EffectName() const;
  std::string VendorName() const;
  std::string ProductName() const;
  VstInt32 VendorVersion() const;
  VstInt32 RecordVersion() const { return _pEffect->version; }
  VstInt32 UniqueID() const { return _pEffect->uniqueID; }
  bool KeepsChunks() const { return (_pEffect->flags & effFlagsProgramChunks) != 0; }
  int Latency() const { return _pEffect->initialDelay > 0 ? _pEffect->initialDelay : 0; }

  // The state chunk (get-chunk), copied out of the plug-in's buffer.
  std::vector<unsigned char> ChunkGet(bool a_bPreset);
  // Set-chunk; false when the plug-in refuses the bytes.
  bool ChunkSet(std::vector<unsigned char> const& a_rvData, bool a_bPreset);

  // Announces rate and largest block, resumes and starts processing.
  void Start(double a_fRate, int a_nMaxBlock);
  void Stop();
  int MaxBlock() const { return _nMaxBlock; }
  // One block of at most MaxBlock frames, separate input and output buffers.
  void Process(float const* a_pInLeft, float const* a_pInRight, float* a_pOutLeft, float* a_pOutRight,
               int a_nFrames);

 private:
  friend class CPluginModule;
  explicit CPluginInstance(AEffect* a_pEffect) : _pEffect(a_pEffect) {}
  std::string _Text(VstInt32 a_nOpcode, int a_nIndex) const;

  AEffect* _pEffect;
  bool _bRunning = false;
  int _nMaxBlock = 0;
  std::vector<float> _vfScratchIn;
};

}  // namespace Graviq
