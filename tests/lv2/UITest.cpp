// SPDX-License-Identifier: GPL-3.0-or-later
// The UI binary under a private X server, in a small host of the test's own
// that follows the LV2 UI extension: lilv finds the UI, the test loads its
// binary, offers a parent window, touch, resize and the URID map, calls
// idle, plays the mouse through XTest, records what the UI writes and, with
// the DSP binary beside it, carries the analyser's messages between the two.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/util.h>
#include <lv2/ui/ui.h>

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AnalyserPlot.h"
#include "LV2TestHost.h"
#include "Signals.h"
#include "XTestInput.h"
#include "XvfbServer.h"
#include "editor/x11/EditorLayout.h"
#include "engine/params/ParameterModel.h"
#include "lv2/AnalyserProtocol.h"

namespace {

namespace Layout = Mavix::EditorLayout;
using Mavix::LV2::PortOfTag;

// What the UI told the host, in order.
struct SReport {
  enum eKind { WRITE, GRAB, RELEASE } kind;
  uint32_t nPort;
  float fValue;
};

constexpr int k_nTag1000Hz = Mavix::TAG_BAND_FIRST + 18;
constexpr int k_nTag63Hz = Mavix::TAG_BAND_FIRST + 6;

class LV2UI : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.Running()) GTEST_SKIP() << xvfb.Why();
    pX = XOpenDisplay(xvfb.Name().c_str());
    ASSERT_NE(pX, nullptr);
    if (!MavixTest::XTestAvailable(pX)) GTEST_SKIP() << "no XTest on the server";
    ASSERT_TRUE(world.Plugin());

    // The UI as lilv describes it: its class and its binary.
    LilvUIs* pUIs = lilv_plugin_get_uis(world.Plugin());
    ASSERT_EQ(lilv_uis_size(pUIs), 1u);
    const LilvUI* pUI = lilv_uis_get(pUIs, lilv_uis_begin(pUIs));
    LilvNode* pX11 = lilv_new_uri(world.World(), LV2_UI__X11UI);
    EXPECT_TRUE(lilv_ui_is_a(pUI, pX11));
    lilv_node_free(pX11);
    char* szBinary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(pUI)), nullptr);
    szBundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(pUI)), nullptr);
    pModule = dlopen(szBinary, RTLD_NOW | RTLD_LOCAL);
    lilv_free(szBinary);
    lilv_uis_free(pUIs);
    ASSERT_NE(pModule, nullptr) << dlerror();
    auto fnDescriptor = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(pModule, "lv2ui_descriptor"));
    ASSERT_NE(fnDescriptor, nullptr);
    pDescriptor = fnDescriptor(0);
    ASSERT_NE(pDescriptor, nullptr);
    EXPECT_STREQ(pDescriptor->URI, Mavix::LV2::UI_URI);
    pIdle = static_cast<const LV2UI_Idle_Interface*>(pDescriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(pIdle, nullptr);

    parent = MavixTest::TopLevelCreate(pX, Layout::WIDTH, Layout::HEIGHT);

    touch = {this, [](LV2UI_Feature_Handle a_h, uint32_t a_nPort, bool a_bGrabbed) {
               static_cast<LV2UI*>(a_h)->vReports.push_back(
                   {a_bGrabbed ? SReport::GRAB : SReport::RELEASE, a_nPort, 0.0f});
             }};
    resize = {this, [](LV2UI_Feature_Handle a_h, int a_nWidth, int a_nHeight) {
                static_cast<LV2UI*>(a_h)->vSizes.emplace_back(a_nWidth, a_nHeight);
                return 0;
              }};
    features = {{LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))},
                {LV2_UI__touch, &touch},
                {LV2_UI__resize, &resize},
                {LV2_URID__map, world.Map()},
                {LV2_UI__idleInterface, nullptr}};
    for (LV2_Feature& f : features) apFeatures.push_back(&f);
    apFeatures.push_back(nullptr);
    hUI = pDescriptor->instantiate(pDescriptor, Mavix::LV2::PLUGIN_URI, szBundle, &LV2UI::_Write, this, &widget,
                                   apFeatures.data());
    ASSERT_NE(hUI, nullptr);
    Idle(5);
  }

  void TearDown() override {
    if (hUI) pDescriptor->cleanup(hUI);
    if (pModule) dlclose(pModule);
    lilv_free(szBundle);
    if (pX) XCloseDisplay(pX);
  }

  // Control values go to the reports, atoms to their own list.
  static void _Write(LV2UI_Controller a_pController, uint32_t a_nPort, uint32_t a_cbBuffer, uint32_t a_nFormat,
                     const void* a_pBuffer) {
    auto* pTest = static_cast<LV2UI*>(a_pController);
    if (a_nFormat == pTest->uridEventTransfer) {
      const auto* p = static_cast<const std::byte*>(a_pBuffer);
      pTest->vAtoms.push_back({a_nPort, std::vector<std::byte>(p, p + a_cbBuffer)});
      return;
    }
    ASSERT_EQ(a_nFormat, 0u);
    ASSERT_EQ(a_cbBuffer, sizeof(float));
    float f = 0.0f;
    std::memcpy(&f, a_pBuffer, sizeof f);
    static_cast<LV2UI*>(a_pController)->vReports.push_back({SReport::WRITE, a_nPort, f});
  }

  void Idle(int a_nCalls = 1) {
    for (int i = 0; i < a_nCalls; ++i) EXPECT_EQ(pIdle->idle(hUI), 0);
  }
  bool IdleUntil(const std::function<bool()>& a_fnDone) {
    return MavixTest::IdleUntil(pX, [this] { Idle(); }, a_fnDone);
  }
  Window Widget() const { return static_cast<Window>(reinterpret_cast<uintptr_t>(widget)); }
  void PointerTo(int a_x, int a_y) {
    MavixTest::PointerTo(pX, Widget(), a_x, a_y);
    Idle();
  }
  void Button(bool a_bPress) {
    MavixTest::ButtonSend(pX, Button1, a_bPress);
    Idle();
  }
  std::vector<uint32_t> Pixels(const Layout::SRect& a_rRect) {
    return MavixTest::WindowPixels(pX, Widget(), {a_rRect.x, a_rRect.y, a_rRect.w, a_rRect.h});
  }
  void PortEvent(uint32_t a_nPort, float a_fValue) {
    pDescriptor->port_event(hUI, a_nPort, sizeof a_fValue, 0, &a_fValue);
  }
  MavixTest::CXvfbServer xvfb;
  Display* pX = nullptr;
  MavixTest::CLV2World world;
  const LV2_URID uridEventTransfer = world.Urid(LV2_ATOM__eventTransfer);
  char* szBundle = nullptr;
  void* pModule = nullptr;
  const LV2UI_Descriptor* pDescriptor = nullptr;
  const LV2UI_Idle_Interface* pIdle = nullptr;
  Window parent = 0;
  LV2UI_Touch touch{};
  LV2UI_Resize resize{};
  std::vector<LV2_Feature> features;
  std::vector<const LV2_Feature*> apFeatures;
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle hUI = nullptr;
  std::vector<SReport> vReports;
  struct SAtom {
    uint32_t nPort;
    std::vector<std::byte> vBytes;
  };
  std::vector<SAtom> vAtoms;
  std::vector<std::pair<int, int>> vSizes;
};

TEST_F(LV2UI, EmbedsInTheParentAndTellsItsSize) {
  EXPECT_EQ(MavixTest::ChildWindows(pX, parent), std::vector<Window>{Widget()});
  ASSERT_EQ(vSizes.size(), 1u);
  EXPECT_EQ(vSizes[0], std::make_pair(Layout::WIDTH, Layout::HEIGHT));
}

// A drag on the 1000 Hz fader: grabbed, rising dB values written to its port, released.
TEST_F(LV2UI, FaderDragWritesThePortBracketedByTouch) {
  const uint32_t nPort = PortOfTag(k_nTag1000Hz);
  const int x = Layout::ColumnCentreX(Layout::FaderColumn(k_nTag1000Hz));
  int y = static_cast<int>(Layout::ValueToY(0.5));
  PointerTo(x, y);
  Button(true);
  for (int i = 0; i < 5; ++i) PointerTo(x, y -= 8);
  Button(false);
  ASSERT_TRUE(IdleUntil([&] { return !vReports.empty() && vReports.back().kind == SReport::RELEASE; }));

  ASSERT_GE(vReports.size(), 3u);
  EXPECT_EQ(vReports.front().kind, SReport::GRAB);
  EXPECT_EQ(vReports.front().nPort, nPort);
  EXPECT_EQ(vReports.back().nPort, nPort);
  float fLast = 0.0f;
  for (size_t i = 1; i + 1 < vReports.size(); ++i) {
    EXPECT_EQ(vReports[i].kind, SReport::WRITE);
    EXPECT_EQ(vReports[i].nPort, nPort);
    EXPECT_GT(vReports[i].fValue, fLast);  // dB above 0, rising
    EXPECT_LE(vReports[i].fValue, 6.0f);   // within the narrow Scale
    fLast = vReports[i].fValue;
  }
}

// A port event from the host moves the drawn fader; the band port is in dB.
TEST_F(LV2UI, PortEventChangesTheDrawing) {
  const Layout::SRect column = Layout::FaderColumn(k_nTag63Hz);
  const std::vector<uint32_t> vBefore = Pixels(column);
  PortEvent(PortOfTag(k_nTag63Hz), 6.0f);
  EXPECT_TRUE(IdleUntil([&] { return Pixels(column) != vBefore; }));
  // The fader now sits at the top: a drag from there starts at the top value.
  const std::vector<uint32_t> vTop = Pixels(column);
  PortEvent(PortOfTag(k_nTag63Hz), 0.0f);
  EXPECT_TRUE(IdleUntil([&] { return Pixels(column) == vBefore; }));
  EXPECT_NE(vTop, vBefore);
  EXPECT_TRUE(vReports.empty());  // a port event is not echoed back
}

// Opened, the UI asks the DSP for frames at once, and again while it stays.
TEST_F(LV2UI, RequestsAnalyserFramesThroughTheWriteFunction) {
  ASSERT_FALSE(vAtoms.empty());
  for (const SAtom& atom : vAtoms) {
    EXPECT_EQ(atom.nPort, Mavix::LV2::PORT_ANALYSER_REQUEST);
    ASSERT_GE(atom.vBytes.size(), sizeof(LV2_Atom));
    LV2_Atom header;
    std::memcpy(&header, atom.vBytes.data(), sizeof header);
    EXPECT_EQ(atom.vBytes.size(), sizeof header + header.size);
    ASSERT_GE(atom.vBytes.size(), sizeof(LV2_Atom_Object));
    LV2_Atom_Object request;
    std::memcpy(&request, atom.vBytes.data(), sizeof request);
    EXPECT_EQ(request.atom.type, world.Urid(LV2_ATOM__Object));
    EXPECT_EQ(request.body.otype, world.Urid(Mavix::LV2::ANALYSER_REQUEST_URI));
  }
  const size_t nFirst = vAtoms.size();
  EXPECT_TRUE(IdleUntil([&] { return vAtoms.size() > nFirst; })) << "the request was not renewed";
}

// The DSP binary and the UI in one host, which carries the UI's atoms to the
// request port and the events of the frames port to the UI, block by block:
// a sine played through the DSP draws its peak at the sine's frequency.
class LV2UIAnalyser : public LV2UI, public ::testing::WithParamInterface<double> {
 protected:
  static constexpr double k_fRate = 44100.0;  // the host offers the UI no rate: its default

  void Block(std::vector<float>& a_rvLeft, std::vector<float>& a_rvRight) {
    std::vector<std::vector<std::byte>> vRequests;
    for (const SAtom& atom : vAtoms)
      if (atom.nPort == Mavix::LV2::PORT_ANALYSER_REQUEST) vRequests.push_back(atom.vBytes);
    vAtoms.clear();
    requests.EventsSet(world, vRequests);
    frames.Offer(world);
    dsp.AnalyserConnect(requests, frames);
    dsp.Process(a_rvLeft, a_rvRight, {static_cast<int>(a_rvLeft.size())});
    LV2_ATOM_SEQUENCE_FOREACH(frames.Sequence(), pEvent) {
      pDescriptor->port_event(hUI, Mavix::LV2::PORT_ANALYSER_FRAMES, sizeof(LV2_Atom) + pEvent->body.size,
                              uridEventTransfer, &pEvent->body);
    }
    Idle();
  }

  MavixTest::CLV2Instance dsp{world, k_fRate};
  MavixTest::CAtomBuffer requests{256}, frames{Mavix::LV2::ANALYSER_FRAMES_MINIMUM_SIZE};
};

TEST_P(LV2UIAnalyser, ASinePlayedThroughTheDSPDrawsItsPeakInTheUI) {
  const double fHz = GetParam();
  ASSERT_TRUE(dsp.Valid());
  const std::vector<uint32_t> vSilent = MavixTest::WindowPixels(pX, Widget(), MavixTest::AnalyserPlot());
  MavixTest::CSine sine(fHz, k_fRate, 0.5);
  std::vector<float> vLeft(512), vRight(512);
  for (int i = 0; i < 160; ++i) {
    sine.Fill(vLeft);
    vRight = vLeft;
    Block(vLeft, vRight);
  }
  Idle(3);
  const std::optional<double> fPeakHz =
      MavixTest::AnalyserPeakHz(vSilent, MavixTest::WindowPixels(pX, Widget(), MavixTest::AnalyserPlot()));
  ASSERT_TRUE(fPeakHz) << "no peak drawn";
  // Bands stand a tenth of a decade apart.
  EXPECT_LE(std::abs(10.0 * std::log10(*fPeakHz / fHz)), 1.0) << "peak drawn at " << *fPeakHz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Sines, LV2UIAnalyser, ::testing::Values(40.0, 700.0, 5600.0));

}  // namespace
