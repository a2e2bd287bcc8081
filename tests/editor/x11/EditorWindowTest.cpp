// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window of the loaded module under a private X server: a host
// window, the editor opened in it, the user's mouse played through XTest, and
// the host callback recording what the plug-in reports.

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "PluginHost.h"
#include "TestSupport.h"
#include "XTestInput.h"
#include "XvfbServer.h"
#include "editor/x11/EditorLayout.h"
#include "engine/params/ParameterModel.h"
#include "shell/TagTable.h"

using MavixTest::CPluginHost;
using MavixTest::SHostCall;
namespace Layout = Mavix::EditorLayout;

namespace {

// Plays a plug-in host and its user against the editor window, then checks what the host callback
// heard and what was drawn. The fixture opens an instance's editor in a top-level window, sends
// pointer, button and key events, and dispatches effEditIdle so that the editor can act on them.
// Edits() reduces the recorded host calls to SEdit records for the gesture checks, while Pixels()
// reads the window back for the drawing checks. The record grows until ClearCalls(), so a test
// clears it before the action it measures. Results that may take several idles are awaited through
// IdleUntil().
struct SEdit {
  VstInt32 nOpcode;
  VstInt32 nIndex;
  float fValue;
};

// Gives the position of a tag in TAG_TABLE, which is the index the host uses for that parameter,
// or -1 when the table lacks the tag. Callers hand the result straight to getParameter and
// setParameter, so the tag must be in the table.
int _HostIndexOf(int a_nTag) {
  for (int i = 0; i < Mavix::HOST_PARAM_COUNT; ++i)
    if (Mavix::TAG_TABLE[i] == a_nTag) return i;
  return -1;
}

// GoogleTest builds a new fixture object for each test, and the server, host and instance belong
// to it, so parameter values and windows do not carry over from one test to the next.
class EditorWindow : public ::testing::Test {
 protected:
  // GTEST_SKIP and a failed ASSERT both return from here and leave the later members null or
  // empty. The test body is then not run, but TearDown still is.
  void SetUp() override {
    if (!xvfb.Running()) GTEST_SKIP() << xvfb.Why();
    pX = XOpenDisplay(xvfb.Name().c_str());
    ASSERT_NE(pX, nullptr);
    if (!MavixTest::XTestAvailable(pX)) GTEST_SKIP() << "no XTest on the server";
    pHost.emplace(MAVIX_PLUGIN_PATH);
    effect = pHost->Create();
    ASSERT_NE(effect, nullptr);
  }
  // Closes the instance before its host goes, and the test's own X connection last. The null
  // checks cover a SetUp that stopped early and a test that closed the instance itself.
  void TearDown() override {
    if (pHost) {
      if (effect) pHost->Close(effect);
      pHost.reset();
    }
    if (pX) XCloseDisplay(pX);
  }

  Window TopLevelCreate() { return MavixTest::TopLevelCreate(pX, Layout::WIDTH, Layout::HEIGHT); }
  std::vector<Window> Children(Window a_parent) { return MavixTest::ChildWindows(pX, a_parent); }
  // Opens the editor in the parent and lets it draw; the editor's own window.
  Window EditorOpen(Window a_parent) {
    // effEditOpen takes the parent in its pointer argument, so the window id is widened to pointer
    // size and cast; it is not an address.
    pHost->Dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(a_parent)));
    const std::vector<Window> vChildren = Children(a_parent);
    // The parents used here start without children, so exactly one child means that the editor
    // made its window. Zero, which is no valid window id, tells the caller that it did not.
    if (vChildren.size() != 1) return 0;
    Idle(5);
    return vChildren[0];
  }
  void Idle(int a_nCalls = 1) {
    for (int i = 0; i < a_nCalls; ++i) pHost->Dispatch(effect, effEditIdle);
  }
  bool IdleUntil(const std::function<bool()>& a_fnDone) {
    // The wait helper gets the idle dispatch as its step, because the editor has to be given idle
    // calls while the test waits for it.
    return MavixTest::IdleUntil(pX, [this] { Idle(); }, a_fnDone);
  }
  // Keeps the gesture calls in the order the host received them and drops other opcodes. The value
  // has a meaning for the tests in automate records; those of begin and end are not compared.
  std::vector<SEdit> Edits() {
    std::vector<SEdit> v;
    for (const SHostCall& call : pHost->Calls())
      if (call.nOpcode == audioMasterBeginEdit || call.nOpcode == audioMasterAutomate ||
          call.nOpcode == audioMasterEndEdit)
        v.push_back({call.nOpcode, call.nIndex, call.fOpt});
    return v;
  }
  // An empty record counts as not ended. The answer does not tell which gesture ended, so a
  // double-click, which makes two, needs a further condition.
  bool GestureEnded() {
    const std::vector<SEdit> v = Edits();
    return !v.empty() && v.back().nOpcode == audioMasterEndEdit;
  }
  // Idles after the move so that the editor can handle this position before the next event is
  // sent; a drag then arrives as separate steps.
  void PointerTo(Window a_window, int a_x, int a_y) {
    MavixTest::PointerTo(pX, a_window, a_x, a_y);
    Idle();
  }
  void Button(unsigned a_nButton, bool a_bPress) {
    MavixTest::ButtonSend(pX, a_nButton, a_bPress);
    Idle();
  }
  void Click(Window a_window, int a_x, int a_y, unsigned a_nButton = Button1) {
    PointerTo(a_window, a_x, a_y);
    Button(a_nButton, true);
    Button(a_nButton, false);
  }
  // XTest sends keycodes, so the keysym is translated through the server's keyboard map first.
  // Unlike Button(), this does not idle; the sync makes sure that the server has the key before
  // the pointer events that follow.
  void Key(KeySym a_key, bool a_bPress) {
    XTestFakeKeyEvent(pX, XKeysymToKeycode(pX, a_key), a_bPress, 0);
    XSync(pX, False);
  }
  // Drags the fader of a tag upward by a number of pixels, in steps of 8.
  void FaderDrag(Window a_window, int a_nTag, int a_nPixelsUp, bool a_bFine) {
    const int x = Layout::ColumnCentreX(Layout::FaderColumn(a_nTag));
    // The press must land on the thumb, whose height follows from the current value. Cutting it to
    // a whole pixel does not shift the result, as the expected value counts the distance moved
    // since the press.
    int y = static_cast<int>(Layout::ValueToY(effect->getParameter(effect, _HostIndexOf(a_nTag))));
    PointerTo(a_window, x, y);
    // Shift goes down before the button and comes up after it, so the whole drag is a fine one.
    if (a_bFine) Key(XK_Shift_L, true);
    Button(Button1, true);
    for (int nMoved = 0; nMoved < a_nPixelsUp; nMoved += 8) {
      // The last step shrinks to the pixels left: 40 goes as five steps of 8, while 20 would go as
      // 8, 8 and 4.
      y -= std::min(8, a_nPixelsUp - nMoved);
      PointerTo(a_window, x, y);
    }
    Button(Button1, false);
    if (a_bFine) Key(XK_Shift_L, false);
  }
  std::vector<uint32_t> Pixels(Window a_window, const Layout::SRect& a_rRect) {
    return MavixTest::WindowPixels(pX, a_window, {a_rRect.x, a_rRect.y, a_rRect.w, a_rRect.h});
  }

  // Declared first and so destroyed last: the server outlives the other members that depend on it.
  MavixTest::CXvfbServer xvfb;
  Display* pX = nullptr;
  std::optional<CPluginHost> pHost;
  // Null when there is no open instance. A test that closes it must reset this, or TearDown closes
  // it a second time.
  AEffect* effect = nullptr;
};

struct SDrag {
  int nTag;
  int nPixelsUp;
  bool bFine;
};

TEST_F(EditorWindow, FaderDragIsOneGestureOfRisingValues) {
  const Window editor = EditorOpen(TopLevelCreate());
  ASSERT_NE(editor, 0u);
  const SDrag aCases[] = {
      {Mavix::TAG_BAND_FIRST + 5, 40, false},
      {Mavix::TAG_BAND_FIRST + 20, 40, true},  // Shift gives a tenth of the travel
      {Mavix::TAG_INPUT_GAIN, 24, false},
  };
  for (const SDrag& c : aCases) {
    const int nIndex = _HostIndexOf(c.nTag);
    const float fStart = effect->getParameter(effect, nIndex);
    // Without this, the end of the previous case's gesture would satisfy the wait below at once.
    pHost->ClearCalls();
    FaderDrag(editor, c.nTag, c.nPixelsUp, c.bFine);
    ASSERT_TRUE(IdleUntil([&] { return GestureEnded(); })) << "tag " << c.nTag;
    const std::vector<SEdit> v = Edits();
    // Begin, at least one value and end. The accesses at size() - 2 below rely on it as well.
    ASSERT_GE(v.size(), 3u);
    EXPECT_EQ(v.front().nOpcode, audioMasterBeginEdit);
    float fPrevious = fStart;
    // Runs over the records between the first and the last, which the wait has already shown to be
    // an end. Starting from fStart makes the first value sent rise too, so a repeated value fails.
    for (size_t i = 1; i + 1 < v.size(); ++i) {
      EXPECT_EQ(v[i].nOpcode, audioMasterAutomate);
      EXPECT_GT(v[i].fValue, fPrevious);
      fPrevious = v[i].fValue;
    }
    for (const SEdit& e : v) EXPECT_EQ(e.nIndex, nIndex) << "tag " << c.nTag;
    const double fTravel = Layout::FADER_BOTTOM - Layout::FADER_TOP;
    // The full travel stands for a change of 1.0, so the value rises by the share of it that was
    // dragged; with Shift, 40 pixels count as 4.
    const double fExpected = fStart + c.nPixelsUp / fTravel * (c.bFine ? 0.1 : 1.0);
    EXPECT_NEAR(v[v.size() - 2].fValue, fExpected, 1e-5) << "tag " << c.nTag;
    // Compared exactly: the last value reported to the host must be the very float that the
    // plug-in holds.
    EXPECT_EQ(effect->getParameter(effect, nIndex), v[v.size() - 2].fValue);
  }
}

struct SClick {
  int nTag;
  unsigned nButton;
  int nClicks;
  float fExpected;
};

TEST_F(EditorWindow, ClicksAndWheelAreGesturesOfOneValue) {
  const Window editor = EditorOpen(TopLevelCreate());
  ASSERT_NE(editor, 0u);
  const int nBand = Mavix::TAG_BAND_FIRST + 9;
  effect->setParameter(effect, _HostIndexOf(nBand), 0.75f);
  // The order matters, because each row starts from what the rows before it left. Low cut goes on
  // and then off, oversampling moves up by a third per click, and the wheel takes the band from
  // 0.75 up by 1/96 and back again.
  const SClick aCases[] = {
      {Mavix::TAG_LOW_CUT, Button1, 1, 1.0f},
      {Mavix::TAG_LOW_CUT, Button1, 1, 0.0f},
      {Mavix::TAG_OVERSAMPLING, Button1, 1, 1.0f / 3.0f},
      {Mavix::TAG_OVERSAMPLING, Button1, 1, 2.0f / 3.0f},
      {Mavix::TAG_SCALE, Button1, 1, 1.0f},
      {Mavix::TAG_BYPASS, Button1, 1, 1.0f},
      {Mavix::TAG_HIGH_QUALITY, Button1, 1, 1.0f},
      {nBand, Button4, 1, 0.75f + 1.0f / 96.0f},   // wheel up
      {nBand, Button5, 1, 0.75f},                  // wheel down
      {nBand, Button1, 2, 0.5f},                   // double-click: back to 0 dB
  };
  for (const SClick& c : aCases) {
    // A fader's place comes from its tag, but switches are laid out by position, so the loop below
    // looks for the position that carries the tag.
    Layout::SRect rect = Layout::IsFaderTag(c.nTag) ? Layout::FaderColumn(c.nTag) : Layout::SRect{};
    for (int s = 0; s < Layout::SWITCH_COUNT; ++s)
      if (Layout::SwitchTag(s) == c.nTag) rect = Layout::SwitchArea(s);
    const int x = rect.x + rect.w / 2;
    // Read anew for each row, since the wheel rows move the thumb that the next row has to hit.
    const int y = Layout::IsFaderTag(c.nTag)
                      ? static_cast<int>(Layout::ValueToY(effect->getParameter(effect, _HostIndexOf(c.nTag))))
                      : rect.y + rect.h / 2;
    pHost->ClearCalls();
    for (int i = 0; i < c.nClicks; ++i) Click(editor, x, y, c.nButton);
    // The first click of a double-click ends a gesture without sending a value, so waiting for an
    // end alone could stop before the second click has been handled.
    auto valueSent = [&] {
      for (const SEdit& e : Edits())
        if (e.nOpcode == audioMasterAutomate) return true;
      return false;
    };
    ASSERT_TRUE(IdleUntil([&] { return valueSent() && GestureEnded(); })) << "tag " << c.nTag;
    const std::vector<SEdit> v = Edits();
    const int nIndex = _HostIndexOf(c.nTag);
    ASSERT_GE(v.size(), 3u);
    // The last gesture is begin, one value, end; a double-click's first click is a drag that moved nothing.
    const size_t n = v.size();
    EXPECT_EQ(v[n - 3].nOpcode, audioMasterBeginEdit);
    EXPECT_EQ(v[n - 2].nOpcode, audioMasterAutomate);
    EXPECT_EQ(v[n - 1].nOpcode, audioMasterEndEdit);
    for (const SEdit& e : v) EXPECT_EQ(e.nIndex, nIndex) << "tag " << c.nTag;
    EXPECT_FLOAT_EQ(v[n - 2].fValue, c.fExpected) << "tag " << c.nTag;
  }
}

TEST_F(EditorWindow, HostChangesShowInTheDrawnFader) {
  const Window editor = EditorOpen(TopLevelCreate());
  ASSERT_NE(editor, 0u);
  const int nBand = 12;
  const Layout::SRect column = Layout::BandColumn(nBand);
  // A strip 6 pixels high around the place where the thumb sits at 0.9, inset by 4 pixels on both
  // sides of the column.
  const Layout::SRect thumbAtTop{column.x + 4, static_cast<int>(Layout::ValueToY(0.9)) - 3, column.w - 8, 6};
  const std::vector<uint32_t> vBefore = Pixels(editor, thumbAtTop);
  // An empty read would differ from any later picture and let the wait below pass without a
  // redraw.
  ASSERT_FALSE(vBefore.empty());
  effect->setParameter(effect, nBand, 0.9f);
  EXPECT_TRUE(IdleUntil([&] { return Pixels(editor, thumbAtTop) != vBefore; }));

  // A shaped curve for the picture in the documentation.
  const float afShape[] = {0.56f, 0.6f,  0.62f, 0.6f,  0.56f, 0.52f, 0.5f,  0.47f, 0.45f, 0.44f, 0.45f,
                           0.47f, 0.5f,  0.5f,  0.5f,  0.49f, 0.48f, 0.47f, 0.47f, 0.48f, 0.5f,  0.53f,
                           0.56f, 0.58f, 0.59f, 0.58f, 0.56f, 0.54f, 0.53f, 0.52f, 0.51f, 0.5f};
  effect->setParameter(effect, _HostIndexOf(Mavix::TAG_SCALE), 1.0f);
  for (int b = 0; b < 32; ++b) effect->setParameter(effect, b, afShape[b]);
  effect->setParameter(effect, _HostIndexOf(Mavix::TAG_LOW_CUT), 1.0f);
  effect->setParameter(effect, _HostIndexOf(Mavix::TAG_OVERSAMPLING), 1.0f / 3.0f);
  const Layout::SRect lowCut = Layout::SwitchArea(1);
  // Read before the next idle, so that the wait has the switch's old picture to compare with.
  const std::vector<uint32_t> vSwitch = Pixels(editor, lowCut);
  EXPECT_TRUE(IdleUntil([&] { return Pixels(editor, lowCut) != vSwitch; }));
  Idle(5);
  EXPECT_TRUE(MavixTest::WindowScreenshotWrite(pX, editor, Layout::WIDTH, Layout::HEIGHT, MAVIX_SCREENSHOT_PATH));
}

TEST_F(EditorWindow, ReopensInANewParentAndClosesWithTheInstance) {
  const Window first = TopLevelCreate();
  ASSERT_NE(EditorOpen(first), 0u);
  pHost->Dispatch(effect, effEditClose);
  EXPECT_TRUE(Children(first).empty());

  const Window second = TopLevelCreate();
  const Window editor = EditorOpen(second);
  ASSERT_NE(editor, 0u);
  pHost->ClearCalls();
  Click(editor, Layout::SwitchArea(4).x + 10, Layout::SwitchArea(4).y + 10);
  EXPECT_TRUE(IdleUntil([&] { return GestureEnded(); }));

  // The host destroys the instance with the editor still open.
  pHost->Close(effect);
  // Keeps TearDown from closing the instance again.
  effect = nullptr;
  EXPECT_TRUE(Children(second).empty());
}

TEST_F(EditorWindow, SurvivesTheHostDestroyingItsWindowFirst) {
  const Window parent = TopLevelCreate();
  ASSERT_NE(EditorOpen(parent), 0u);
  // The server destroys the editor's window along with its parent, so the idles and the close
  // below work with a window that is gone. An X error that reached Xlib's default handler would
  // end the whole test process.
  XDestroyWindow(pX, parent);
  XSync(pX, False);
  Idle(5);
  pHost->Dispatch(effect, effEditClose);
  // Opening again in a live window still works.
  const Window editor = EditorOpen(TopLevelCreate());
  EXPECT_NE(editor, 0u);
}

// The pointer over a fader's thumb shows the band's value (over the plot's
// top right corner); a different value shows differently; off the window it goes.
TEST_F(EditorWindow, HoveringAFaderShowsItsValue) {
  const Window editor = EditorOpen(TopLevelCreate());
  ASSERT_NE(editor, 0u);
  const int nTag = Mavix::TAG_BAND_FIRST + 8;
  const int xRight = Layout::BANDS_X + Mavix::BAND_COUNT * Layout::COLUMN_WIDTH;
  // The strip ends 6 pixels short of the plot's right edge and starts 4 above the fader travel.
  const Layout::SRect tip{xRight - 300, Layout::FADER_TOP - 4, 294, 20};
  // Parks the pointer in the corner, away from the faders, so that vNone is the strip without a
  // value shown.
  PointerTo(editor, 2, 2);
  Idle(3);
  const std::vector<uint32_t> vNone = Pixels(editor, tip);
  std::vector<std::vector<uint32_t>> vShown;
  for (const float fValue : {0.625f, 0.375f}) {
    // The value is set and drawn before the pointer arrives, so that the thumb is already under
    // it.
    effect->setParameter(effect, _HostIndexOf(nTag), fValue);
    Idle(3);
    PointerTo(editor, Layout::ColumnCentreX(Layout::FaderColumn(nTag)), static_cast<int>(Layout::ValueToY(fValue)));
    ASSERT_TRUE(IdleUntil([&] { return Pixels(editor, tip) != vNone; })) << fValue;
    vShown.push_back(Pixels(editor, tip));
    PointerTo(editor, 2, 2);
    // Waits for exactly the empty strip again; otherwise the next value could pass on what this
    // one left behind.
    ASSERT_TRUE(IdleUntil([&] { return Pixels(editor, tip) == vNone; })) << fValue;
  }
  EXPECT_NE(vShown[0], vShown[1]);
  // Over the curve away from the thumbs: the frequency and the level there.
  PointerTo(editor, Layout::ColumnCentreX(Layout::BandColumn(20)) + 6, Layout::FADER_BOTTOM - 10);
  EXPECT_TRUE(IdleUntil([&] { return Pixels(editor, tip) != vNone; }));
}

// The button with a stand-in file chooser that gives a target: the host
// hears one gesture per changed parameter, in its own order, and the plot
// shows the target and the new curve.
TEST_F(EditorWindow, FitButtonSetsTheBandsAsGesturesOfOneValue) {
  const Mavix::Testing::CTempFolder bin;
  Mavix::Testing::WriteFile(bin / "target.txt", "20 6\n100 6\n200 0\n5000 0\n10000 -4\n");
  // Takes the place of the real dialog: it prints the target's path, as a chooser does once the
  // user has picked a file.
  Mavix::Testing::WriteProgram(bin / "zenity", "echo '" + (bin / "target.txt") + "'\n");
  const Mavix::Testing::CScopedEnvironment path("PATH", bin.Path() + ":/bin");
  const Window editor = EditorOpen(TopLevelCreate());
  ASSERT_NE(editor, 0u);
  const Layout::SRect plot{Layout::BANDS_X, Layout::FADER_TOP, Mavix::BAND_COUNT * Layout::COLUMN_WIDTH,
                           Layout::FADER_BOTTOM - Layout::FADER_TOP};
  const std::vector<uint32_t> vBefore = Pixels(editor, plot);
  pHost->ClearCalls();
  const Layout::SRect button = Layout::FitArea();
  Click(editor, button.x + button.w / 2, button.y + button.h / 2);
  // Band 3 is centred near 31.6 Hz, where the target asks for 6 dB, so a finished fit must raise
  // it well above 0.5, which is 0 dB.
  const int nLowBand = _HostIndexOf(Mavix::TAG_BAND_FIRST + 3);
  ASSERT_TRUE(IdleUntil([&] { return effect->getParameter(effect, nLowBand) > 0.6f && GestureEnded(); }));
  const std::vector<SEdit> v = Edits();
  ASSERT_EQ(v.size() % 3, 0u);
  EXPECT_GE(v.size(), 3u * 16u);
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    EXPECT_EQ(v[i].nOpcode, audioMasterBeginEdit);
    EXPECT_EQ(v[i + 1].nOpcode, audioMasterAutomate);
    EXPECT_EQ(v[i + 2].nOpcode, audioMasterEndEdit);
    EXPECT_TRUE(v[i].nIndex == v[i + 1].nIndex && v[i + 1].nIndex == v[i + 2].nIndex) << i;
    // Strictly rising indices show the host order and also that no parameter gets a second
    // gesture.
    if (i > 0) {
      EXPECT_GT(v[i].nIndex, v[i - 3].nIndex);
    }
    EXPECT_EQ(effect->getParameter(effect, v[i].nIndex), v[i + 1].fValue);
  }
  EXPECT_TRUE(IdleUntil([&] { return Pixels(editor, plot) != vBefore; }));
}

}  // namespace
