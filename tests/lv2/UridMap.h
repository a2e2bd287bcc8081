// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace MavixTest {

// A host's map: URIs numbered by first use.
class CUridMap {
 public:
  // The handle is this object's address, so the object must stay where it is while a plug-in uses
  // the map.
  LV2_URID_Map map{this, &CUridMap::_Map};
  LV2_URID Urid(const char* a_szUri) { return _Map(this, a_szUri); }

 private:
  static LV2_URID _Map(LV2_URID_Map_Handle a_h, const char* a_szUri) {
    auto& v = static_cast<CUridMap*>(a_h)->_vUris;
    // Index plus one, because LV2 reserves 0 for no URID.
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == a_szUri) return static_cast<LV2_URID>(i + 1);
    v.emplace_back(a_szUri);
    return static_cast<LV2_URID>(v.size());
  }
  std::vector<std::string> _vUris;
};

}  // namespace MavixTest
