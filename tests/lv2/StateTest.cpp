// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 state: the textual patch the VST chunk carries, saved and restored
// through lilv as a host does, with the port values the host keeps beside it;
// the ports are the truth. Refused states leave the instance as it was.

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <cstring>
#include <string>
#include <vector>

#include "LV2TestHost.h"
#include "PluginHost.h"

namespace {

using namespace MavixTest;

constexpr double k_fRate = 44100.0;

// A setting away from every default; two bands lie off the patch's
// three-decimal grid (-4 dB is 0.3333 of the wide range, saved as 0.333).
void _Configure(CLV2Instance& a_rInstance) {
  a_rInstance.Port("scale") = 1.0f;
  a_rInstance.Port("band_125hz") = 9.0f;
  a_rInstance.Port("band_4000hz") = -6.0f;
  a_rInstance.Port("band_1000hz") = -4.0f;
  a_rInstance.Port("band_63hz") = 2.7f;
  a_rInstance.Port("input_gain") = 1.5f;
  a_rInstance.Port("oversampling") = 1.0f;
  a_rInstance.Port("low_cut") = 1.0f;
}

std::vector<float> _Render(CLV2Instance& a_rInstance) {
  std::vector<float> vLeft, vRight;
  TestSignal(vLeft, vRight, 22050, k_fRate);
  a_rInstance.Process(vLeft, vRight, {512, 100});
  vLeft.insert(vLeft.end(), vRight.begin(), vRight.end());
  return vLeft;
}

class LV2State : public ::testing::Test {
 protected:
  CLV2World world;
  LV2_URID uridFloat = world.Urid(LV2_ATOM__Float);
  LV2_URID uridString = world.Urid(LV2_ATOM__String);
};

// Saved with its ports, turned into text and back as a session file holds
// it, restored into a new instance whose ports the host sets from the state:
// the same output bit for bit, the values off the patch's grid included.
TEST_F(LV2State, RoundTripThroughLilvGivesTheSameOutput) {
  CLV2Instance configured(world, k_fRate);
  _Configure(configured);
  std::vector<float> vWanted;
  {
    CLV2Instance fresh(world, k_fRate);
    _Configure(fresh);
    vWanted = _Render(fresh);
  }
  _Render(configured);  // the ports reach the store in the first block

  struct SGet {
    CLV2Instance* pInstance;
    LV2_URID nFloat;
  } get{&configured, uridFloat};
  // The port values, as a host hands them to lilv.
  auto fnGet = [](const char* a_szSymbol, void* a_pGet, uint32_t* a_pcbSize, uint32_t* a_pnType) -> const void* {
    auto* pGet = static_cast<SGet*>(a_pGet);
    *a_pcbSize = sizeof(float);
    *a_pnType = pGet->nFloat;
    return &pGet->pInstance->Port(a_szSymbol);
  };
  LilvState* pState = lilv_state_new_from_instance(world.Plugin(), configured.Lilv(), world.Map(), nullptr, nullptr,
                                                   nullptr, nullptr, fnGet, &get, 0, world.Features());
  ASSERT_NE(pState, nullptr);
  char* szText =
      lilv_state_to_string(world.World(), world.Map(), world.Unmap(), pState, "urn:mavix-test:state", nullptr);
  lilv_state_free(pState);
  ASSERT_NE(szText, nullptr);
  EXPECT_NE(std::string(szText).find("<plugin_id>1298610040</plugin_id>"), std::string::npos) << szText;
  LilvState* pRead = lilv_state_new_from_string(world.World(), world.Map(), szText);
  lilv_free(szText);
  ASSERT_NE(pRead, nullptr);

  CLV2Instance restored(world, k_fRate);
  _Render(restored);  // a running instance at its defaults, as a host holds it before a session loads
  auto fnSet = [](const char* a_szSymbol, void* a_pInstance, const void* a_pValue, uint32_t a_cbSize,
                  uint32_t) {
    if (a_cbSize == sizeof(float))
      std::memcpy(&static_cast<CLV2Instance*>(a_pInstance)->Port(a_szSymbol), a_pValue, sizeof(float));
  };
  lilv_state_restore(pRead, restored.Lilv(), fnSet, &restored, 0, world.Features());
  lilv_state_free(pRead);
  EXPECT_EQ(restored.Port("band_1000hz"), -4.0f);
  EXPECT_EQ(_Render(restored), vWanted);
  EXPECT_TRUE(world.Logged().empty());
}

// A state holding a patch alone (a chunk of the VST module, as a preset made
// from a textual patch holds it) whose ports the host leaves as they were:
// the plug-in sounds as its ports say, before and after a port moves, never
// as a patch the host's controls do not show.
TEST_F(LV2State, APatchWhosePortsDisagreeSoundsAsThePorts) {
  std::string szPatch;
  {
    CPluginHost host;
    AEffect* pEffect = host.Create();
    ASSERT_NE(pEffect, nullptr);
    host.Prepare(pEffect, static_cast<float>(k_fRate), 4096);
    pEffect->setParameter(pEffect, 33, 1.0f);    // Scale +/-12 dB
    pEffect->setParameter(pEffect, 9, 0.875f);   // 125 Hz +9 dB
    pEffect->setParameter(pEffect, 18, 0.25f);   // 1000 Hz -6 dB
    pEffect->setParameter(pEffect, 36, 1.0f);    // OS x8
    void* pChunk = nullptr;
    const VstIntPtr cbChunk = host.Dispatch(pEffect, effGetChunk, 0, 0, &pChunk);
    ASSERT_GT(cbChunk, 0);
    szPatch.assign(static_cast<const char*>(pChunk), static_cast<size_t>(cbChunk));
    host.Close(pEffect);
  }
  CLV2Instance restored(world, k_fRate), ports(world, k_fRate);
  for (CLV2Instance* pInstance : {&restored, &ports}) {
    pInstance->Port("band_250hz") = 3.0f;
    _Render(*pInstance);
  }
  ASSERT_EQ(restored.Restore(szPatch.data(), szPatch.size(), uridString), LV2_STATE_SUCCESS);
  EXPECT_EQ(_Render(restored), _Render(ports));
  for (CLV2Instance* pInstance : {&restored, &ports}) pInstance->Port("scale") = 1.0f;
  EXPECT_EQ(_Render(restored), _Render(ports));
}

struct SGarbled {
  const char* szName;
  std::string szValue;
  bool bText;  // offered as an atom:String, else as an atom:Chunk
};

std::string _GoodPatch() {
  return "<patch_format>textual</patch_format>\r\n<patch_version>1</patch_version>\r\n"
         "<app_title>Mavix Graviq</app_title>\r\n<app_version>1.0.0.0</app_version>\r\n"
         "<plugin_id>1298610040</plugin_id>\r\n<patch_name>x</patch_name>\r\n"
         "<param tag=\"2\" >0.900</param>\r\n<param tag=\"35\" >1.000</param>\r\n";
}

const std::vector<SGarbled> k_vGarbled = {
    {"random_bytes", std::string("\x13\x99\xfe\x01garbage\0", 12), true},
    {"no_terminator", _GoodPatch(), true},
    {"other_plugin", [] {
       std::string s = _GoodPatch();
       s.replace(s.find("1298610040"), 10, "1298610041");
       return s;
     }() + std::string(1, '\0'), true},
    {"cut_inside_a_line", _GoodPatch().substr(0, _GoodPatch().size() - 9) + std::string(1, '\0'), true},
    {"value_not_a_number", _GoodPatch() + "<param tag=\"3\" >loud</param>\r\n" + std::string(1, '\0'), true},
    {"unknown_tag", _GoodPatch() + "<param tag=\"77\" >0.5</param>\r\n" + std::string(1, '\0'), true},
    {"not_a_text", _GoodPatch() + std::string(1, '\0'), false},
};

void PrintTo(const SGarbled& a_rCase, std::ostream* a_pOut) { *a_pOut << a_rCase.szName; }

class LV2GarbledState : public LV2State, public ::testing::WithParamInterface<SGarbled> {};

TEST_P(LV2GarbledState, IsRefusedAndChangesNothing) {
  const SGarbled& rCase = GetParam();
  CLV2Instance reference(world, k_fRate), refused(world, k_fRate);
  _Configure(reference);
  _Configure(refused);
  // Both have taken their ports once; the refused one then sees the state.
  for (CLV2Instance* pInstance : {&reference, &refused}) {
    std::vector<float> l(64), r(64);
    pInstance->Process(l, r, {64});
  }
  const int nStatus = refused.Restore(rCase.szValue.data(), rCase.szValue.size(),
                                      rCase.bText ? uridString : world.Urid(LV2_ATOM__Chunk));
  EXPECT_NE(nStatus, LV2_STATE_SUCCESS);
  ASSERT_EQ(world.Logged().size(), 1u);
  EXPECT_NE(world.Logged()[0].find("nothing restored"), std::string::npos) << world.Logged()[0];
  EXPECT_EQ(_Render(refused), _Render(reference));
}

INSTANTIATE_TEST_SUITE_P(States, LV2GarbledState, ::testing::ValuesIn(k_vGarbled),
                         [](const auto& a_rInfo) { return std::string(a_rInfo.param.szName); });

// The good patch above is accepted, so the refusals are about what was garbled.
TEST_F(LV2State, TheUngarbledPatchIsAccepted) {
  CLV2Instance instance(world, k_fRate);
  const std::string szPatch = _GoodPatch() + std::string(1, '\0');
  EXPECT_EQ(instance.Restore(szPatch.data(), szPatch.size(), uridString), LV2_STATE_SUCCESS);
}

}  // namespace
