// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's analyser in the loaded module under a private X server: the
// spectrum of a sine played through the instance peaks at the sine, and
// opening and closing the editor while the audio thread runs leaves nothing
// behind and never holds the audio thread up.

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "AnalyserPlot.h"
#include "PluginHost.h"
#include "Signals.h"
#include "XTestInput.h"
#include "XvfbServer.h"
#include "editor/x11/EditorLayout.h"

#ifdef MAVIX_COUNT_ALLOCATIONS
#include "CountingAllocator.h"
#endif

using MavixTest::CPluginHost;
namespace Layout = Mavix::EditorLayout;

namespace {

constexpr float k_fRate = 44100.0f;
constexpr int k_nBlock = 512;

size_t _EntriesIn(const char* a_szFolder) {
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(a_szFolder); it != std::filesystem::directory_iterator(); ++it)
    ++n;
  return n;
}

class EditorAnalyser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.Running()) GTEST_SKIP() << xvfb.Why();
    pX = XOpenDisplay(xvfb.Name().c_str());
    ASSERT_NE(pX, nullptr);
    pHost.emplace(MAVIX_PLUGIN_PATH);
    effect = pHost->Create();
    ASSERT_NE(effect, nullptr);
    pHost->Prepare(effect, k_fRate, k_nBlock);
  }
  void TearDown() override {
    if (pHost) {
      if (effect) pHost->Close(effect);
      pHost.reset();
    }
    if (pX) XCloseDisplay(pX);
  }
  Window EditorOpen(Window a_parent) {
    pHost->Dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(a_parent)));
    const std::vector<Window> vChildren = MavixTest::ChildWindows(pX, a_parent);
    return vChildren.size() == 1 ? vChildren[0] : 0;
  }
  void Idle(int a_nCalls = 1) {
    for (int i = 0; i < a_nCalls; ++i) pHost->Dispatch(effect, effEditIdle);
  }
  std::vector<uint32_t> Plot(Window a_editor) {
    return MavixTest::WindowPixels(pX, a_editor, MavixTest::AnalyserPlot());
  }

  MavixTest::CXvfbServer xvfb;
  Display* pX = nullptr;
  std::optional<CPluginHost> pHost;
  AEffect* effect = nullptr;
};

TEST_F(EditorAnalyser, PeakStandsAtTheFrequencyOfASine) {
  for (const double fHz : {40.0, 700.0, 5600.0}) {
    SCOPED_TRACE(fHz);
    const Window parent = MavixTest::TopLevelCreate(pX, Layout::WIDTH, Layout::HEIGHT);
    const Window editor = EditorOpen(parent);
    ASSERT_NE(editor, 0u);
    Idle(5);
    const std::vector<uint32_t> vSilent = Plot(editor);
    MavixTest::CSine sine(fHz, k_fRate, 0.5);
    std::vector<float> vLeft(k_nBlock), vRight(k_nBlock);
    for (int i = 0; i < 160; ++i) {
      sine.Fill(vLeft);
      vRight = vLeft;
      pHost->Process(effect, vLeft, vRight);
      Idle();
    }
    Idle(3);
    const std::optional<double> fPeakHz = MavixTest::AnalyserPeakHz(vSilent, Plot(editor));
    ASSERT_TRUE(fPeakHz) << "no peak drawn";
    // Bands stand a tenth of a decade apart.
    EXPECT_LE(std::abs(10.0 * std::log10(*fPeakHz / fHz)), 1.0) << "peak drawn at " << *fPeakHz << " Hz";
    pHost->Dispatch(effect, effEditClose);
  }
}

// The audio thread runs all the time; the editor comes and goes under it.
TEST_F(EditorAnalyser, OpenAndCloseWhileTheAudioRunsLeavesNothingBehind) {
  const Window parent = MavixTest::TopLevelCreate(pX, Layout::WIDTH, Layout::HEIGHT);
  // A sanitizer's runtime starts a helper thread of its own with the first
  // thread the program makes: let that happen before the count.
  std::thread([] {}).join();
  const size_t nThreads = _EntriesIn("/proc/self/task");
  const size_t nFiles = _EntriesIn("/proc/self/fd");
  std::atomic<bool> bStop{false};
  std::atomic<long> nBlocks{0};
  long nAllocations = 0;
  MavixTest::CSine sine(1000.0, k_fRate, 0.5);
  std::vector<float> vLeft(k_nBlock), vRight(k_nBlock);
  {
#ifdef MAVIX_COUNT_ALLOCATIONS
    MavixTest::CAllocationCounter counter;
    MavixTest::CNotCountedHere guiThread;
#endif
    std::thread audio([&] {
      float* apfIn[2] = {vLeft.data(), vRight.data()};
      float* apfOut[2] = {vLeft.data(), vRight.data()};
      while (!bStop.load()) {
        sine.Fill(vLeft);
        vRight = vLeft;
        effect->processReplacing(effect, apfIn, apfOut, k_nBlock);
        nBlocks.fetch_add(1);
      }
    });
    for (int i = 0; i < 200; ++i) {
      ASSERT_NE(EditorOpen(parent), 0u) << "open " << i;
      Idle(2);
      pHost->Dispatch(effect, effEditClose);
    }
    // The audio thread went on throughout.
    const long nBefore = nBlocks.load();
    while (nBlocks.load() < nBefore + 4) std::this_thread::yield();
    bStop = true;
    audio.join();
#ifdef MAVIX_COUNT_ALLOCATIONS
    nAllocations = counter.Count();
#endif
  }
  EXPECT_EQ(nAllocations, 0) << "the audio thread allocated";
  EXPECT_TRUE(MavixTest::ChildWindows(pX, parent).empty());
  EXPECT_EQ(_EntriesIn("/proc/self/task"), nThreads);
  EXPECT_EQ(_EntriesIn("/proc/self/fd"), nFiles);
}

}  // namespace
