// SPDX-License-Identifier: GPL-3.0-or-later
#include "LV2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

namespace MavixTest {

// Plays the host for the plug-in: it loads the bundle, answers the plug-in's callbacks and runs
// instances over test audio. CLV2World holds what instances share, namely the URID table, the log
// lines and the feature list, all reached through pointers into the object itself. CLV2Instance
// builds on a world, which must outlive it, and keeps the control values its ports point to; a
// write through Port() therefore takes effect at the next run. Process feeds the audio in blocks,
// while Restore hands a state straight to the plug-in. CAtomBuffer has to be filled before the run
// that reads it.
CLV2World::CLV2World(int a_nMaxBlock) : _nMaxBlock(a_nMaxBlock) {
  _map = {this, &CLV2World::_Map};
  _unmap = {this, &CLV2World::_Unmap};
  _log = {this, &CLV2World::_Printf, &CLV2World::_VPrintf};
  _vOptions = {
      {LV2_OPTIONS_INSTANCE, 0, Urid(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), Urid(LV2_ATOM__Int),
       &_nMaxBlock},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
  };
  _featureMap = {LV2_URID__map, &_map};
  _featureLog = {LV2_LOG__log, &_log};
  _featureOptions = {LV2_OPTIONS__options, _vOptions.data()};
  _apFeatures = {&_featureMap, &_featureLog, &_featureOptions, nullptr};

  _pWorld = lilv_world_new();
  LilvNode* pBundle = lilv_new_file_uri(_pWorld, nullptr, MAVIX_LV2_BUNDLE "/");
  lilv_world_load_specifications(_pWorld);
  lilv_world_load_bundle(_pWorld, pBundle);
  lilv_node_free(pBundle);
  LilvNode* pUri = lilv_new_uri(_pWorld, Mavix::LV2::PLUGIN_URI);
  _pPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(_pWorld), pUri);
  lilv_node_free(pUri);
}

CLV2World::~CLV2World() { lilv_world_free(_pWorld); }

LV2_URID CLV2World::Urid(const char* a_szUri) { return _Map(this, a_szUri); }

LV2_URID CLV2World::_Map(LV2_URID_Map_Handle a_h, const char* a_szUri) {
  auto& urids = static_cast<CLV2World*>(a_h)->_urids;
  // The size is taken before the insertion, so numbers start at 1 and 0 stays free as LV2's "no
  // URID". A URI seen before keeps its number: the constructor maps maxBlockLength to 1 and
  // atom:Int to 2, and asking again adds nothing.
  const auto it = urids.try_emplace(a_szUri, static_cast<LV2_URID>(urids.size() + 1)).first;
  return it->second;
}

const char* CLV2World::_Unmap(LV2_URID_Unmap_Handle a_h, LV2_URID a_nUrid) {
  // The table is keyed by URI, so the reverse lookup walks it. The returned pointer stays good as
  // long as the world, since map nodes do not move and nothing is erased.
  for (const auto& [rszUri, nUrid] : static_cast<CLV2World*>(a_h)->_urids)
    if (nUrid == a_nUrid) return rszUri.c_str();
  return nullptr;
}

int CLV2World::_Printf(LV2_Log_Handle a_h, LV2_URID a_nType, const char* a_szFormat, ...) {
  va_list args;
  va_start(args, a_szFormat);
  const int n = _VPrintf(a_h, a_nType, a_szFormat, args);
  va_end(args);
  return n;
}

int CLV2World::_VPrintf(LV2_Log_Handle a_h, LV2_URID, const char* a_szFormat, va_list a_args) {
  char sz[512];
  // A longer message is cut to 511 characters in the record, while n still reports its full
  // length.
  const int n = std::vsnprintf(sz, sizeof sz, a_szFormat, a_args);
  static_cast<CLV2World*>(a_h)->_vLogged.emplace_back(sz);
  return n;
}

CLV2Instance::CLV2Instance(CLV2World& a_rWorld, double a_fRate)
    : CLV2Instance(a_rWorld, a_fRate, a_rWorld.Features()) {}

CLV2Instance::CLV2Instance(CLV2World& a_rWorld, double a_fRate, const LV2_Feature* const* a_ppFeatures)
    : _rWorld(a_rWorld) {
  // A plug-in not found or not instantiated leaves _pInstance null, so check Valid() before
  // running or connecting anything.
  if (!a_rWorld.Plugin()) return;
  _pInstance = lilv_plugin_instantiate(a_rWorld.Plugin(), a_fRate, a_ppFeatures);
  if (!_pInstance) return;
  // Every control port starts at its default, as a host sets it.
  std::vector<float> vDefaults(lilv_plugin_get_num_ports(a_rWorld.Plugin()));
  // lilv writes one float per port of any kind, so the vector covers them all and is indexed by
  // port number.
  lilv_plugin_get_port_ranges_float(a_rWorld.Plugin(), nullptr, nullptr, vDefaults.data());
  for (uint32_t p = Mavix::LV2::PORT_PARAM_FIRST; p < Mavix::LV2::PORT_FLOAT_COUNT; ++p) {
    _afControl[p] = vDefaults[p];
    lilv_instance_connect_port(_pInstance, p, &_afControl[p]);
  }
  lilv_instance_activate(_pInstance);
}

CLV2Instance::~CLV2Instance() {
  if (!_pInstance) return;
  lilv_instance_deactivate(_pInstance);
  lilv_instance_free(_pInstance);
}

float& CLV2Instance::Port(const std::string& a_rszSymbol) {
  LilvNode* pSymbol = lilv_new_string(_rWorld.World(), a_rszSymbol.c_str());
  const LilvPort* pPort = lilv_plugin_get_port_by_symbol(_rWorld.Plugin(), pSymbol);
  lilv_node_free(pSymbol);
  // The symbol node is already freed here, so the throw leaks nothing.
  if (!pPort) throw std::invalid_argument("no port " + a_rszSymbol);
  return _afControl[lilv_port_get_index(_rWorld.Plugin(), pPort)];
}

void CLV2Instance::AudioConnect(const float* a_pfInLeft, const float* a_pfInRight, float* a_pfOutLeft,
                                float* a_pfOutRight) {
  lilv_instance_connect_port(_pInstance, Mavix::LV2::PORT_IN_LEFT, const_cast<float*>(a_pfInLeft));
  lilv_instance_connect_port(_pInstance, Mavix::LV2::PORT_IN_RIGHT, const_cast<float*>(a_pfInRight));
  lilv_instance_connect_port(_pInstance, Mavix::LV2::PORT_OUT_LEFT, a_pfOutLeft);
  lilv_instance_connect_port(_pInstance, Mavix::LV2::PORT_OUT_RIGHT, a_pfOutRight);
}

// The ports keep these addresses for later runs, so both buffers must live until the last of them.
void CLV2Instance::AnalyserConnect(CAtomBuffer& a_rRequests, CAtomBuffer& a_rFrames) {
  lilv_instance_connect_port(_pInstance, Mavix::LV2::PORT_ANALYSER_REQUEST, a_rRequests.Sequence());
  lilv_instance_connect_port(_pInstance, Mavix::LV2::PORT_ANALYSER_FRAMES, a_rFrames.Sequence());
}

// Block sizes repeat and the last block is cut to fit: 1000 frames with {512, 77} run as 512, 77
// and 411. The list needs at least one positive size, and the right channel must be as long as the
// left. The audio ports still point at the last block afterwards, so connect them anew before
// running the instance directly.
void CLV2Instance::Process(std::vector<float>& a_rLeft, std::vector<float>& a_rRight,
                           const std::vector<int>& a_rBlocks, bool a_bInPlace) {
  std::vector<float> vOutLeft(a_rLeft.size()), vOutRight(a_rRight.size());
  size_t nDone = 0;
  for (size_t i = 0; nDone < a_rLeft.size(); ++i) {
    const size_t n = std::min(static_cast<size_t>(a_rBlocks[i % a_rBlocks.size()]), a_rLeft.size() - nDone);
    float* pOutLeft = a_bInPlace ? &a_rLeft[nDone] : &vOutLeft[nDone];
    float* pOutRight = a_bInPlace ? &a_rRight[nDone] : &vOutRight[nDone];
    AudioConnect(&a_rLeft[nDone], &a_rRight[nDone], pOutLeft, pOutRight);
    lilv_instance_run(_pInstance, static_cast<uint32_t>(n));
    nDone += n;
  }
  if (!a_bInPlace) {
    a_rLeft.swap(vOutLeft);
    a_rRight.swap(vOutRight);
  }
}

namespace {

struct SOneValue {
  LV2_URID nKey, nType;
  const void* pValue;
  size_t cbValue;
};

const void* _RetrieveOne(LV2_State_Handle a_h, uint32_t a_nKey, size_t* a_pcbSize, uint32_t* a_pnType,
                         uint32_t* a_pnFlags) {
  const auto* pOne = static_cast<const SOneValue*>(a_h);
  // Null tells the plug-in that the state has no such property.
  if (a_nKey != pOne->nKey) return nullptr;
  *a_pcbSize = pOne->cbValue;
  *a_pnType = pOne->nType;
  *a_pnFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  return pOne->pValue;
}

}  // namespace

int CLV2Instance::Restore(const void* a_pValue, size_t a_cbValue, LV2_URID a_nType) {
  const auto* pState =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(_pInstance, LV2_STATE__interface));
  // No state interface: -1 keeps this apart from the plug-in's own status codes.
  if (!pState) return -1;
  // Holds only a pointer to the caller's value, which must stay alive during the restore call.
  SOneValue one{_rWorld.Urid(Mavix::LV2::STATE_PATCH_URI), a_nType, a_pValue, a_cbValue};
  return pState->restore(lilv_instance_get_handle(_pInstance), _RetrieveOne, &one, 0, _rWorld.Features());
}

void CAtomBuffer::Offer(CLV2World& a_rWorld) {
  Sequence()->atom = {static_cast<uint32_t>(_cbSize), a_rWorld.Urid(LV2_ATOM__Chunk)};
}

void CAtomBuffer::EventsSet(CLV2World& a_rWorld, const std::vector<std::vector<std::byte>>& a_rvAtoms) {
  LV2_Atom_Sequence* pSequence = Sequence();
  pSequence->atom = {sizeof(LV2_Atom_Sequence_Body), a_rWorld.Urid(LV2_ATOM__Sequence)};
  pSequence->body = {0, 0};
  size_t cbUsed = sizeof(LV2_Atom_Sequence);
  for (const std::vector<std::byte>& vAtom : a_rvAtoms) {
    const int64_t nTime = 0;
    // An event is an 8-byte time and the atom, padded to a multiple of 8: a 20-byte atom takes 28
    // bytes, rounded up to 32.
    const size_t cbEvent = (sizeof nTime + vAtom.size() + 7) & ~size_t{7};
    // On a throw the header still gives the size of an empty sequence, whatever was copied before.
    if (cbUsed + cbEvent > _cbSize) throw std::length_error("the events do not fit");
    std::memcpy(Bytes() + cbUsed, &nTime, sizeof nTime);
    std::memcpy(Bytes() + cbUsed + sizeof nTime, vAtom.data(), vAtom.size());
    cbUsed += cbEvent;
  }
  // The size leaves out the 8-byte atom header: one 32-byte event gives 16 + 32 - 8 = 40, no
  // events give 8.
  pSequence->atom.size = static_cast<uint32_t>(cbUsed - sizeof(LV2_Atom));
}

void TestSignal(std::vector<float>& a_rLeft, std::vector<float>& a_rRight, size_t a_nFrames, double a_fRate) {
  // Seeded anew on each call, so separate renders start from identical input and can be compared
  // bit for bit.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
  a_rLeft.resize(a_nFrames);
  a_rRight.resize(a_nFrames);
  for (size_t i = 0; i < a_nFrames; ++i) {
    const double t = static_cast<double>(i) / a_fRate;
    a_rLeft[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 63.0 * t)) + noise(random);
    a_rRight[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 1000.0 * t)) + noise(random);
  }
}

}  // namespace MavixTest
