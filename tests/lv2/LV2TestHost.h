// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small LV2 host for tests, built on lilv as a real host is: loads the
// bundle from the build tree, offers the URID map, the log (recording what
// the plug-in reports) and the buffer-size options, and runs instances with
// their ports connected to its own buffers.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/PortModel.h"

namespace MavixTest {

class CLV2World {
 public:
  explicit CLV2World(int a_nMaxBlock = 4096);
  ~CLV2World();
  CLV2World(const CLV2World&) = delete;
  CLV2World& operator=(const CLV2World&) = delete;

  const LilvPlugin* Plugin() const { return _pPlugin; }
  LilvWorld* World() const { return _pWorld; }
  LV2_URID_Map* Map() { return &_map; }
  LV2_URID_Unmap* Unmap() { return &_unmap; }
  const LV2_Feature* const* Features() const { return _apFeatures.data(); }
  LV2_URID Urid(const char* a_szUri);
  // The error and warning lines the plug-in logged.
  const std::vector<std::string>& Logged() const { return _vLogged; }

 private:
  static LV2_URID _Map(LV2_URID_Map_Handle a_h, const char* a_szUri);
  static const char* _Unmap(LV2_URID_Unmap_Handle a_h, LV2_URID a_nUrid);
  static int _Printf(LV2_Log_Handle a_h, LV2_URID a_nType, const char* a_szFormat, ...);
  static int _VPrintf(LV2_Log_Handle a_h, LV2_URID a_nType, const char* a_szFormat, va_list a_args);

  LilvWorld* _pWorld = nullptr;
  const LilvPlugin* _pPlugin = nullptr;
  std::map<std::string, LV2_URID> _urids;
  LV2_URID_Map _map{};
  LV2_URID_Unmap _unmap{};
  LV2_Log_Log _log{};
  int32_t _nMaxBlock;
  std::vector<LV2_Options_Option> _vOptions;
  LV2_Feature _featureMap{}, _featureLog{}, _featureOptions{};
  std::array<const LV2_Feature*, 4> _apFeatures{};
  std::vector<std::string> _vLogged;
};

class CAtomBuffer;

class CLV2Instance {
 public:
  CLV2Instance(CLV2World& a_rWorld, double a_fRate);
  // With these features instead of the world's, as a minimal host offers.
  CLV2Instance(CLV2World& a_rWorld, double a_fRate, const LV2_Feature* const* a_ppFeatures);
  ~CLV2Instance();
  CLV2Instance(const CLV2Instance&) = delete;
  CLV2Instance& operator=(const CLV2Instance&) = delete;

  bool Valid() const { return _pInstance != nullptr; }
  LilvInstance* Lilv() const { return _pInstance; }
  float& Port(uint32_t a_nPort) { return _afControl[a_nPort]; }
  float& Port(const std::string& a_rszSymbol);
  void AudioConnect(const float* a_pfInLeft, const float* a_pfInRight, float* a_pfOutLeft, float* a_pfOutRight);
  void AnalyserConnect(CAtomBuffer& a_rRequests, CAtomBuffer& a_rFrames);
  // Runs the stereo signal in place, block by block with the sizes given
  // (repeated until the signal ends); in place or through separate outputs.
  void Process(std::vector<float>& a_rLeft, std::vector<float>& a_rRight, const std::vector<int>& a_rBlocks,
               bool a_bInPlace = false);
  // Hands the plug-in a state holding one patch value of the given type.
  int Restore(const void* a_pValue, size_t a_cbValue, LV2_URID a_nType);

 private:
  CLV2World& _rWorld;
  LilvInstance* _pInstance = nullptr;
  std::array<float, Mavix::LV2::PORT_FLOAT_COUNT> _afControl{};
};

// An atom port's buffer of a given size, 64-bit aligned as hosts give them,
// allocated to the byte (when the size is a multiple of 8) so that the
// address sanitizer sees a write past it.
class CAtomBuffer {
 public:
  explicit CAtomBuffer(size_t a_cbSize) : _pWords(new uint64_t[(a_cbSize + 7) / 8]()), _cbSize(a_cbSize) {}
  LV2_Atom_Sequence* Sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(_pWords.get()); }
  std::byte* Bytes() { return reinterpret_cast<std::byte*>(_pWords.get()); }
  size_t Size() const { return _cbSize; }
  // An output before a run: the whole buffer offered, as a chunk.
  void Offer(CLV2World& a_rWorld);
  // An input: a sequence of the atoms given (each a whole atom), all at time 0.
  void EventsSet(CLV2World& a_rWorld, const std::vector<std::vector<std::byte>>& a_rvAtoms);

 private:
  std::unique_ptr<uint64_t[]> _pWords;
  size_t _cbSize;
};

// The bytes of an object, to hand to EventsSet.
template <typename T>
std::vector<std::byte> AtomBytes(const T& a_rAtom) {
  const auto* p = reinterpret_cast<const std::byte*>(&a_rAtom);
  return {p, p + sizeof a_rAtom};
}

// A stereo test signal: two tones and a little noise, the same every time.
void TestSignal(std::vector<float>& a_rLeft, std::vector<float>& a_rRight, size_t a_nFrames, double a_fRate);

}  // namespace MavixTest
