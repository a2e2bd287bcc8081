// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/AnalyserProtocol.h"

#include <algorithm>
#include <cstring>

namespace Mavix::LV2 {

namespace {

// 0 is no URID: without a map nothing is ever mapped.
LV2_URID _Mapped(LV2_URID_Map* a_pMap, const char* a_szUri) {
  return a_pMap ? a_pMap->map(a_pMap->handle, a_szUri) : 0;
}

// Rounds up to the next multiple of 8, as atoms are padded: 36 becomes 40, while 40 stays 40.
size_t _Padded(size_t a_cb) { return (a_cb + 7) & ~size_t{7}; }

// Copies the value out, since the bytes may not be aligned for T. The caller checks beforehand
// that sizeof(T) bytes are there.
template <typename T>
T _Read(const std::byte* a_p) {
  T value;
  std::memcpy(&value, a_p, sizeof value);
  return value;
}

// The vector of floats a property holds, when it is whole within the object.
SFramesView _PairsOf(const SAnalyserUrids& a_rUrids, const LV2_Atom& a_rValue, const std::byte* a_pBody) {
  if (a_rValue.type != a_rUrids.atomVector || a_rValue.size < sizeof(LV2_Atom_Vector_Body)) return {};
  const auto vector = _Read<LV2_Atom_Vector_Body>(a_pBody);
  if (vector.child_type != a_rUrids.atomFloat || vector.child_size != sizeof(float)) return {};
  // The size counts the 8-byte vector header too. An odd last float is left out: a size of 28
  // gives 5 floats, hence 2 pairs.
  const size_t nFloats = (a_rValue.size - sizeof vector) / sizeof(float);
  return {a_pBody + sizeof vector, nFloats / 2};
}

}  // namespace

SAnalyserUrids::SAnalyserUrids(LV2_URID_Map* a_pMap)
    : atomObject(_Mapped(a_pMap, LV2_ATOM__Object)),
      atomSequence(_Mapped(a_pMap, LV2_ATOM__Sequence)),
      atomVector(_Mapped(a_pMap, LV2_ATOM__Vector)),
      atomFloat(_Mapped(a_pMap, LV2_ATOM__Float)),
      atomEventTransfer(_Mapped(a_pMap, LV2_ATOM__eventTransfer)),
      frames(_Mapped(a_pMap, ANALYSER_FRAMES_URI)),
      framesKey(_Mapped(a_pMap, ANALYSER_FRAMES_KEY_URI)),
      request(_Mapped(a_pMap, ANALYSER_REQUEST_URI)) {}

// Each size counts what follows its own atom header, pairs included. For 2 frames the pairs take
// 16 bytes, the vector value 8 + 16 = 24 and the object 32 + 16 = 48. The pairs themselves must
// follow right behind the head.
SFramesEventHead FramesEventHead(const SAnalyserUrids& a_rUrids, uint32_t a_nFrames) {
  const auto cbPairs = static_cast<uint32_t>(a_nFrames * sizeof(SAnalyserFrame));
  SFramesEventHead head{};
  head.vector = {sizeof(float), a_rUrids.atomFloat};
  head.property.key = a_rUrids.framesKey;
  head.property.value = {static_cast<uint32_t>(sizeof head.vector) + cbPairs, a_rUrids.atomVector};
  head.object = {0, a_rUrids.frames};
  head.event.time.frames = 0;
  head.event.body = {static_cast<uint32_t>(sizeof head - sizeof head.event) + cbPairs, a_rUrids.atomObject};
  return head;
}

LV2_Atom_Object AnalyserRequest(const SAnalyserUrids& a_rUrids) {
  // The size covers the object body alone, not the atom header before it.
  return {{sizeof(LV2_Atom_Object_Body), a_rUrids.atomObject}, {0, a_rUrids.request}};
}

bool IsAnalyserRequest(const SAnalyserUrids& a_rUrids, const LV2_Atom& a_rAtom) {
  if (a_rAtom.type != a_rUrids.atomObject || a_rAtom.size < sizeof(LV2_Atom_Object_Body)) return false;
  const auto object = _Read<LV2_Atom_Object_Body>(reinterpret_cast<const std::byte*>(&a_rAtom + 1));
  return object.otype == a_rUrids.request;
}

SFramesView FramesOf(const SAnalyserUrids& a_rUrids, const void* a_pAtom, size_t a_cbBuffer) {
  if (!a_pAtom || a_cbBuffer < sizeof(LV2_Atom_Object)) return {};
  const auto* p = static_cast<const std::byte*>(a_pAtom);
  const auto atom = _Read<LV2_Atom>(p);
  if (atom.type != a_rUrids.atomObject || atom.size < sizeof(LV2_Atom_Object_Body) ||
      atom.size > a_cbBuffer - sizeof atom)
    return {};
  if (_Read<LV2_Atom_Object_Body>(p + sizeof atom).otype != a_rUrids.frames) return {};
  size_t cbLeft = atom.size - sizeof(LV2_Atom_Object_Body);
  for (p += sizeof(LV2_Atom_Object); cbLeft >= sizeof(LV2_Atom_Property_Body);) {
    const auto property = _Read<LV2_Atom_Property_Body>(p);
    // The loop condition keeps this subtraction from wrapping. A value that runs past the object
    // ends the search with no frames.
    if (property.value.size > cbLeft - sizeof property) return {};
    // The first property with this key decides, even when its value is no usable vector.
    if (property.key == a_rUrids.framesKey) return _PairsOf(a_rUrids, property.value, p + sizeof property);
    // The last property may come without its padding: with 36 bytes left and a 20-byte value the
    // step is 36 rather than 40, so cbLeft reaches 0 instead of wrapping.
    const size_t cbStep = std::min(_Padded(sizeof property + property.value.size), cbLeft);
    p += cbStep;
    cbLeft -= cbStep;
  }
  return {};
}

}  // namespace Mavix::LV2
