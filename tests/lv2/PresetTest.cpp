// SPDX-License-Identifier: GPL-3.0-or-later
// LV2 presets from graviq state: lilv lists the bundle as a preset of the
// plug-in under its name, and the preset applied as hosts apply it (the
// state restored, the ports set from the preset) sounds bit for bit as the
// VST module with the same parameters, values off the patch's grid included.

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/presets/presets.h>

#include <cstring>
#include <string>
#include <vector>

#include "GraviqRun.h"
#include "LV2TestHost.h"
#include "PluginHost.h"

namespace {

using namespace MavixTest;
using GraviqTest::CScratchFolder;
using GraviqTest::GraviqRun;
using GraviqTest::SRun;

constexpr double k_fRate = 44100.0;

// Host index and normalised value: Scale +/-12 dB, 1000 Hz at -4 dB and 63 Hz
// at +2.7 dB (both off the three-decimal grid), 125 Hz +9 dB, input gain 1.37,
// OS x4, High Quality, Low Cut.
const std::vector<std::pair<int, std::string>> k_vSettings = {
    {33, "1"}, {18, "0.33333334"}, {6, "0.6125"}, {9, "0.875"}, {32, "0.685"}, {36, "0.6666667"}, {35, "1"}, {34, "1"}};

std::vector<std::string> _Arguments(const std::string& a_rszBundle) {
  std::vector<std::string> vsz = {"state", a_rszBundle, "-q"};
  for (const auto& [nIndex, szValue] : k_vSettings) {
    vsz.push_back("-n");
    vsz.push_back(std::to_string(nIndex) + "=" + szValue);
  }
  return vsz;
}

std::vector<float> _VstRender() {
  std::vector<float> vLeft, vRight;
  TestSignal(vLeft, vRight, 22050, k_fRate);
  CPluginHost host;
  AEffect* pEffect = host.Create();
  EXPECT_NE(pEffect, nullptr);
  if (!pEffect) return {};
  host.Prepare(pEffect, static_cast<float>(k_fRate), 4096);
  for (const auto& [nIndex, szValue] : k_vSettings) pEffect->setParameter(pEffect, nIndex, std::stof(szValue));
  for (size_t nDone = 0; nDone < vLeft.size(); nDone += 512) {
    const size_t n = std::min<size_t>(512, vLeft.size() - nDone);
    host.Process(pEffect, &vLeft[nDone], &vRight[nDone], static_cast<int>(n));
  }
  host.Close(pEffect);
  vLeft.insert(vLeft.end(), vRight.begin(), vRight.end());
  return vLeft;
}

std::vector<float> _Render(CLV2Instance& a_rInstance) {
  std::vector<float> vLeft, vRight;
  TestSignal(vLeft, vRight, 22050, k_fRate);
  a_rInstance.Process(vLeft, vRight, {512});
  vLeft.insert(vLeft.end(), vRight.begin(), vRight.end());
  return vLeft;
}

TEST(LV2Preset, FromGraviqIsListedAndSoundsAsTheVSTModule) {
  CScratchFolder folder;
  const SRun run = GraviqRun(_Arguments("Warm Mix.lv2"), folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;

  CLV2World world;
  LilvNode* pBundle = lilv_new_file_uri(world.World(), nullptr, (folder / "Warm Mix.lv2/").c_str());
  lilv_world_load_bundle(world.World(), pBundle);
  lilv_node_free(pBundle);
  LilvNode* pPresetClass = lilv_new_uri(world.World(), LV2_PRESETS__Preset);
  LilvNode* pLabel = lilv_new_uri(world.World(), LILV_NS_RDFS "label");
  LilvNodes* pPresets = lilv_plugin_get_related(world.Plugin(), pPresetClass);
  ASSERT_EQ(lilv_nodes_size(pPresets), 1u);
  const LilvNode* pPreset = lilv_nodes_get(pPresets, lilv_nodes_begin(pPresets));
  lilv_world_load_resource(world.World(), pPreset);
  LilvNode* pName = lilv_world_get(world.World(), pPreset, pLabel, nullptr);
  ASSERT_NE(pName, nullptr);
  EXPECT_STREQ(lilv_node_as_string(pName), "Warm Mix");
  LilvState* pState = lilv_state_new_from_world(world.World(), world.Map(), pPreset);
  lilv_node_free(pName);
  lilv_nodes_free(pPresets);
  lilv_node_free(pLabel);
  lilv_node_free(pPresetClass);
  ASSERT_NE(pState, nullptr);
  EXPECT_EQ(lilv_state_get_num_properties(pState), 1u);  // the patch

  // A new instance, as a host makes one for a track set up from the preset.
  CLV2Instance instance(world, k_fRate);
  auto fnSet = [](const char* a_szSymbol, void* a_pInstance, const void* a_pValue, uint32_t a_cbSize, uint32_t) {
    if (a_cbSize == sizeof(float))
      std::memcpy(&static_cast<CLV2Instance*>(a_pInstance)->Port(a_szSymbol), a_pValue, sizeof(float));
  };
  lilv_state_restore(pState, instance.Lilv(), fnSet, &instance, 0, world.Features());
  lilv_state_free(pState);
  EXPECT_TRUE(world.Logged().empty());
  EXPECT_EQ(instance.Port("oversampling"), 2.0f);
  EXPECT_EQ(instance.Port("enabled"), 1.0f);
  EXPECT_EQ(_Render(instance), _VstRender());
}

}  // namespace
