// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// graviq as a host: the plug-in module loaded through the host library, and
// instances driven only through the AEffect record, the way a workstation
// does, each with a host context of its own that answers as an offline host.

#include <memory>
#include <string>
#include <vector>

#include "host/PluginModule.h"

namespace Graviq {

class CPluginInstance;

class CPluginModule {
 public:
  // Loads the module; a file that does not load or has no entry point is a
  // CToolError naming the path.
  explicit CPluginModule(std::string const& a_rszPath);

  // A new, opened instance; refuses (CToolError) anything but a stereo effect
  // with replacing processing.
  std::unique_ptr<CPluginInstance> InstanceCreate();
  std::string const& Path() const { return _pModule->Path(); }

 private:
  std::unique_ptr<Mavix::Host::CPluginModule> _pModule;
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

  // Announces rate and largest block, resumes and starts processing. The
  // instance's own host context answers the plug-in's questions for rate and
  // block size with them, whatever other instances on other threads run at.
  void Start(double a_fRate, int a_nMaxBlock);
  void Stop();
  int MaxBlock() const { return _nMaxBlock; }
  // One block of at most MaxBlock frames, separate input and output buffers.
  void Process(float const* a_pInLeft, float const* a_pInRight, float* a_pOutLeft, float* a_pOutRight,
               int a_nFrames);

 private:
  friend class CPluginModule;
  CPluginInstance(std::unique_ptr<Mavix::Host::CHostContext> a_pHost, AEffect* a_pEffect)
      : _pHost(std::move(a_pHost)), _pEffect(a_pEffect) {}
  std::string _Text(VstInt32 a_nOpcode, int a_nIndex) const;

  std::unique_ptr<Mavix::Host::CHostContext> _pHost;  // outlives the instance: closed in the destructor's body
  AEffect* _pEffect;
  bool _bRunning = false;
  int _nMaxBlock = 0;
  std::vector<float> _vfScratchIn;
};

}  // namespace Graviq
