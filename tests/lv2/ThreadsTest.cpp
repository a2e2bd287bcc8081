// SPDX-License-Identifier: GPL-3.0-or-later
// LV2 lets a host save the state while run() goes on in another thread; the
// save must find whole patches and disturb nothing (ThreadSanitizer watches
// this test in its build).

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LV2TestHost.h"

namespace {

using namespace Mavix::LV2;

struct SSaved {
  LV2_URID nKey;
  std::string szText;
};

LV2_State_Status _Store(LV2_State_Handle a_h, uint32_t a_nKey, const void* a_pValue, size_t a_cbValue, uint32_t,
                        uint32_t) {
  auto* pSaved = static_cast<SSaved*>(a_h);
  if (a_nKey == pSaved->nKey) pSaved->szText.assign(static_cast<const char*>(a_pValue), a_cbValue);
  return LV2_STATE_SUCCESS;
}

TEST(LV2Threads, SavesWhileRunningGiveWholePatches) {
  MavixTest::CLV2World world(512);
  MavixTest::CLV2Instance instance(world, 48000.0);
  ASSERT_TRUE(instance.Valid());
  const auto* pState = static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(instance.Lilv(), LV2_STATE__interface));
  ASSERT_NE(pState, nullptr);
  const LV2_URID nKey = world.Urid(STATE_PATCH_URI);

  std::vector<float> left(512, 0.25f), right(512, -0.25f);
  LilvInstance* pLilv = instance.Lilv();
  instance.AudioConnect(left.data(), right.data(), left.data(), right.data());

  // The host's audio thread: it alone writes the ports, between runs.
  std::atomic<bool> bStop{false};
  std::thread audio([&] {
    for (int nBlock = 0; !bStop.load(); ++nBlock) {
      instance.Port(PORT_PARAM_FIRST + nBlock % 32) = nBlock % 3 ? 6.0f : -6.0f;
      instance.Port("scale") = static_cast<float>(nBlock / 7 % 2);
      lilv_instance_run(pLilv, 512);
    }
  });
  for (int i = 0; i < 200; ++i) {
    SSaved saved{nKey, {}};
    ASSERT_EQ(pState->save(lilv_instance_get_handle(pLilv), _Store, &saved, LV2_STATE_IS_POD, world.Features()),
              LV2_STATE_SUCCESS);
    EXPECT_EQ(saved.szText.rfind("<patch_format>textual</patch_format>", 0), 0u);
    EXPECT_NE(saved.szText.find("<param tag=\"39\" >"), std::string::npos);
  }
  bStop = true;
  audio.join();
}

}  // namespace
