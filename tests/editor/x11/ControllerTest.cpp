// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 controller with a recording bridge: what it does where hosts scan
// plug-ins without a display, or hand it a window that is not there.

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "XvfbServer.h"
#include "editor/Plugin.h"
#include "editor/x11/X11ViewController.h"

namespace {

// Answers every read with the default values and records every other message.
class CRecordingBridge : public CPlugin {
 public:
  void paramAutomationBegin(int32_t a_nTag) override { vCalls.push_back("begin " + std::to_string(a_nTag)); }
  void paramValueSet(int32_t a_nTag, float) override { vCalls.push_back("set " + std::to_string(a_nTag)); }
  void paramAutomationEnd(int32_t a_nTag) override { vCalls.push_back("end " + std::to_string(a_nTag)); }
  float paramValueGet(int32_t a_nTag) override {
    ++nReads;
    return a_nTag >= 2 && a_nTag <= 34 ? 0.5f : 0.0f;
  }
  void updateIndication() override { vCalls.push_back("indication"); }

  std::vector<std::string> vCalls;
  int nReads = 0;
};

void* _FakeWindow() { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x3c00007)); }

int s_nHostErrors = 0;
int _HostErrorHandler(Display*, XErrorEvent*) {
  ++s_nHostErrors;
  return 0;
}

TEST(X11Controller, WithoutDisplayKeepsItsSizeAndOpensNothing) {
  const char* szDisplay = std::getenv("DISPLAY");
  const std::string szSaved = szDisplay ? szDisplay : "";
  unsetenv("DISPLAY");
  auto piBridge = std::make_shared<CRecordingBridge>();
  Mavix::CX11ViewController controller;
  controller.Init(piBridge);
  EXPECT_EQ(controller.Width(), 900);
  EXPECT_EQ(controller.Height(), 420);
  EXPECT_FALSE(controller.ParentAttach(_FakeWindow()));
  EXPECT_EQ(controller.WindowId(), 0u);
  controller.Idle();
  controller.ParentDetach();
  controller.DeInit();
  EXPECT_TRUE(piBridge->vCalls.empty());
  EXPECT_EQ(piBridge->nReads, 0);
  if (szDisplay) setenv("DISPLAY", szSaved.c_str(), 1);
}

TEST(X11Controller, RefusesAParentThatIsNoWindowAndLeavesTheHostsErrorHandler) {
  MavixTest::CXvfbServer xvfb;
  if (!xvfb.Running()) GTEST_SKIP() << xvfb.Why();
  XSetErrorHandler(&_HostErrorHandler);
  auto piBridge = std::make_shared<CRecordingBridge>();
  Mavix::CX11ViewController controller;
  controller.Init(piBridge);
  // Xlib's default handler would end the process here.
  EXPECT_FALSE(controller.ParentAttach(_FakeWindow()));
  EXPECT_EQ(controller.WindowId(), 0u);
  EXPECT_EQ(XSetErrorHandler(nullptr), &_HostErrorHandler);

  // The host's own errors still reach the host's handler while an editor is attached.
  XSetErrorHandler(&_HostErrorHandler);
  Display* pHostDisplay = XOpenDisplay(nullptr);
  ASSERT_NE(pHostDisplay, nullptr);
  const Window parent = XCreateSimpleWindow(pHostDisplay, DefaultRootWindow(pHostDisplay), 0, 0, 900, 420, 0, 0, 0);
  XMapWindow(pHostDisplay, parent);
  XSync(pHostDisplay, False);
  ASSERT_TRUE(controller.ParentAttach(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
  EXPECT_NE(controller.WindowId(), 0u);
  controller.Idle();
  s_nHostErrors = 0;
  XMapWindow(pHostDisplay, 0x3c00007);
  XSync(pHostDisplay, False);
  EXPECT_EQ(s_nHostErrors, 1);
  controller.Idle();
  EXPECT_EQ(XSetErrorHandler(nullptr), &_HostErrorHandler);

  // Once the instance is going, nothing reaches the bridge any more.
  controller.DeInit();
  const std::vector<std::string> vBefore = piBridge->vCalls;
  const int nReadsBefore = piBridge->nReads;
  EXPECT_EQ(controller.WindowId(), 0u);
  EXPECT_FALSE(controller.ParentAttach(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
  controller.Idle();
  controller.ParentDetach();
  EXPECT_EQ(piBridge->vCalls, vBefore);
  EXPECT_EQ(piBridge->nReads, nReadsBefore);
  XCloseDisplay(pHostDisplay);
}

}  // namespace
