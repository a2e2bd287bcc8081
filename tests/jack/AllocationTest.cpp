// SPDX-License-Identifier: GPL-3.0-or-later
// The program's process callback under a private server allocates nothing,
// while the signal plays and the setting changes under it.

#include "CountingAllocator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "JackRig.h"
#include "engine/params/ParameterModel.h"
#include "engine/PluginDSP.h"
#include "jack/JackClient.h"

using namespace MavixTest;

// The client under test and the tester both run in this process, with jackd as a child, so the
// counter can see the callback's allocations. Setup and a 4096 frame warm-up come first, then the
// counted stretch, then teardown.
TEST(JackProcess, AllocatesNothingWhileTheSettingChanges) {
  if (!CJackServer::Available()) GTEST_SKIP() << "jackd is missing (Debian package jackd2; scripts/setup.sh installs it)";
  CScratchFolder scratch;
  CJackServer server(256, scratch.Path());
  ASSERT_TRUE(server.Running());
  // Open is given no server name, so the environment points the library at the private server.
  setenv("JACK_DEFAULT_SERVER", server.Name().c_str(), 1);
  int anWake[2];
  ASSERT_EQ(pipe(anWake), 0);
  Mavix::CPluginDSP dsp;
  dsp.ParamStore(Mavix::TAG_OVERSAMPLING, 1.0f, false);
  dsp.ParamStore(Mavix::TAG_LOW_CUT, 1.0f, false);
  std::string szError;
  Mavix::Jack::CJackClient::LibraryMessagesShow(false);
  auto pJack = Mavix::Jack::CJackClient::Open("mavix", dsp, anWake[1], szError);
  ASSERT_TRUE(pJack) << szError;
  ASSERT_EQ(pJack->Activate(), "");
  CTestClient tester(server.Name());
  ASSERT_TRUE(tester.ConnectProgram(pJack->Name()));
  std::vector<float> vSignal(24000);
  // A fixed pattern between -0.5 and 0.4995: i = 1 gives 7919 % 2000 = 1919, hence 0.4595.
  for (size_t i = 0; i < vSignal.size(); ++i) vSignal[i] = static_cast<float>((i * 7919) % 2000) / 2000.0f - 0.5f;
  // The first periods set up what the callback keeps.
  ASSERT_TRUE(tester.FramesWait(4096));
  long nAllocations = 0;
  {
    // This thread allocates too, as PlayAndRecord copies the signals and sizes the recordings, and
    // must stay out of the count.
    CNotCountedHere notHere;
    CAllocationCounter counter;
    for (int n = 0; n < 20; ++n) {
      dsp.ParamStore(Mavix::BandTag(n), n % 2 ? 0.9f : 0.1f, false);
      dsp.ParamStore(Mavix::TAG_OVERSAMPLING, static_cast<float>(n % 3), false);
      ASSERT_TRUE(tester.FramesWait(512));
    }
    ASSERT_TRUE(tester.PlayAndRecord(vSignal, vSignal, vSignal.size()));
    nAllocations = counter.Count();
  }
  EXPECT_EQ(nAllocations, 0);
  // The client holds the pipe's write end, so it goes before the descriptors are closed.
  pJack.reset();
  close(anWake[0]);
  close(anWake[1]);
}
