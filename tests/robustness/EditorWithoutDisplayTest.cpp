// SPDX-License-Identifier: GPL-3.0-or-later
// A host may open the editor where no display can be reached (a headless
// render server, a broken session). The plug-in must refuse or carry on, but
// never take the host down, and must keep processing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "PluginHost.h"
#include "Signals.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

TEST(EditorWithoutDisplay, OpenIdleCloseSurviveAndAudioGoesOn) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  MavixTest::CPluginHost host;
  AEffect* e = host.Create();
  ASSERT_NE(e, nullptr);
  host.Prepare(e, 44100.0f, 256);
  MavixTest::CSine sine(440.0, 44100.0, 0.5);
  std::vector<float> l(256), r(256);
  // Window ids no display knows, null among them; opened twice in a row,
  // closed twice in a row.
  for (uintptr_t nWindow : {uintptr_t{0x4200001}, uintptr_t{0}, ~uintptr_t{0}}) {
    ERect* pRect = nullptr;
    host.Dispatch(e, effEditGetRect, 0, 0, &pRect);
    host.Dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(nWindow));
    host.Dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(nWindow));
    for (int i = 0; i < 3; ++i) {
      host.Dispatch(e, effEditIdle);
      e->setParameter(e, HostIndex::BAND_1000_HZ, 0.25f * static_cast<float>(i));
      sine.Fill(l);
      r = l;
      host.Process(e, l, r);
      EXPECT_TRUE(MavixTest::AllFinite(l) && MavixTest::AllFinite(r));
    }
    host.Dispatch(e, effEditGetRect, 0, 0, &pRect);
    host.Dispatch(e, effEditClose);
    host.Dispatch(e, effEditClose);
    host.Dispatch(e, effEditIdle);
  }
  EXPECT_EQ(host.Dispatch(e, effClose), 1);
}
