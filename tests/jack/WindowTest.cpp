// SPDX-License-Identifier: GPL-3.0-or-later
// mavix-graviq's window under a private Xvfb and a private JACK server: its
// title and class, a drag on a fader that reaches the audio and the saved
// state, and the close button that quits with the state saved; under a
// session manager, the drag that makes the session dirty and its save.

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "JackRig.h"
#include "SessionRig.h"
#include "XTestInput.h"
#include "XvfbServer.h"
#include "editor/x11/EditorLayout.h"
#include "engine/params/ParameterModel.h"
#include "engine/params/ParameterTable.h"
#include "patch/TXPReader.h"

using namespace MavixTest;
namespace Layout = Mavix::EditorLayout;

namespace {

// cairo keeps a record per display connection that it never frees, which the
// leak suppressions name by cairo's caller; cairo's frames need the slow
// unwinder to reach it.
std::string AsanOptions() {
  const char* szOptions = std::getenv("ASAN_OPTIONS");
  return std::string(szOptions ? szOptions : "") + ":fast_unwind_on_malloc=0";
}

class JackWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!CJackServer::Available()) GTEST_SKIP() << "jackd is missing (Debian package jackd2; scripts/setup.sh installs it)";
    if (!_xvfb.Running()) GTEST_SKIP() << _xvfb.Why();
    _pX = XOpenDisplay(_xvfb.Name().c_str());
    ASSERT_NE(_pX, nullptr);
    if (!XTestAvailable(_pX)) GTEST_SKIP() << "no XTest on the server";
    _pServer = std::make_unique<CJackServer>(256, _scratch.Path());
    ASSERT_TRUE(_pServer->Running());
  }

  void ProgramStart(const std::string& a_rszSessionUrl = {}) {
    _pProgram = std::make_unique<CProgramRun>(
        MAVIX_JACK_PROGRAM, std::vector<std::string>{"--name", "mavix"},
        std::map<std::string, std::string>{{"JACK_DEFAULT_SERVER", _pServer->Name()},
                                           {"JACK_NO_START_SERVER", "1"},
                                           {"XDG_CONFIG_HOME", _scratch.Path() + "/config"},
                                           {"HOME", _scratch.Path()},
                                           {"DISPLAY", _xvfb.Name()},
                                           {"NSM_URL", a_rszSessionUrl},
                                           {"ASAN_OPTIONS", AsanOptions()}},
        _scratch.Path());
  }

  void WindowWait() {
    ASSERT_TRUE(PollUntil([&] { return (_window = ProgramWindow()) != 0; }, std::chrono::seconds(15)))
        << _pProgram->Errors();
    ASSERT_TRUE(PollUntil([&] { return ChildWindows(_pX, _window).size() == 1; }, std::chrono::seconds(15)));
    _editor = ChildWindows(_pX, _window)[0];
    // Drawn: the editor takes the pointer from then on.
    ASSERT_TRUE(PollUntil(
        [&] {
          XWindowAttributes attributes{};
          if (!XGetWindowAttributes(_pX, _editor, &attributes) || attributes.map_state != IsViewable) return false;
          for (uint32_t nPixel : WindowPixels(_pX, _editor, {0, 0, Layout::WIDTH, 40}))
            if (nPixel != 0) return true;
          return false;
        },
        std::chrono::seconds(15)));
  }

  void TearDown() override {
    _pProgram.reset();
    if (_pX) XCloseDisplay(_pX);
  }

  // The top-level window whose title is the product's.
  Window ProgramWindow() {
    for (Window window : ChildWindows(_pX, DefaultRootWindow(_pX))) {
      char* szName = nullptr;
      const bool bOurs = XFetchName(_pX, window, &szName) && szName && std::strcmp(szName, "Mavix Graviq") == 0;
      if (szName) XFree(szName);
      if (bOurs) return window;
    }
    return 0;
  }

  // A drag up on the fader of a_nTag, from the middle.
  void FaderDrag(int a_nTag) {
    const int x = Layout::ColumnCentreX(Layout::FaderColumn(a_nTag));
    int y = static_cast<int>(Layout::ValueToY(0.5));
    PointerTo(_pX, _editor, x, y);
    ButtonSend(_pX, Button1, true);
    for (int n = 0; n < 8; ++n) {
      y -= 8;
      PointerTo(_pX, _editor, x, y);
      // At a hand's pace: the editor takes the pointer at the program's idle,
      // every 33 ms, and a press, moves and release in one idle make no drag.
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ButtonSend(_pX, Button1, false);
  }

  void CloseButtonPress() {
    // As a window manager sends it.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = _window;
    event.xclient.message_type = XInternAtom(_pX, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(_pX, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(_pX, _window, False, NoEventMask, &event);
    XSync(_pX, False);
  }

  std::string StatePath() const { return _scratch.Path() + "/config/mavix-graviq/last.txp"; }

  CScratchFolder _scratch;
  CXvfbServer _xvfb;
  Display* _pX = nullptr;
  std::unique_ptr<CJackServer> _pServer;
  std::unique_ptr<CProgramRun> _pProgram;
  Window _window = 0;
  Window _editor = 0;
};

float StateValue(const std::string& a_rszState, int a_nTag) {
  const Mavix::TXP::SPatchReading reading = Mavix::TXP::PatchRead(a_rszState, Mavix::TXP::eStrictness::Strict);
  for (const Mavix::TXP::SParamLine& rLine : reading.vParams)
    if (rLine.nTag == a_nTag) return rLine.fValue;
  return -1.0f;
}

}  // namespace

TEST_F(JackWindow, FaderDragReachesTheAudioAndTheClosedWindowSavesIt) {
  ProgramStart();
  WindowWait();
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(_pX, _window, &hint));
  EXPECT_STREQ(hint.res_name, "mavix-graviq");
  EXPECT_STREQ(hint.res_class, "MavixGraviq");
  XFree(hint.res_name);
  XFree(hint.res_class);

  // Defaults pass the signal unchanged; the drag raises the 1 kHz band.
  const int nTag = Mavix::BandTag(17);
  const float fDefault = Mavix::ParamRowOf(nTag)->fDefault;
  FaderDrag(nTag);

  CTestClient client(_pServer->Name());
  ASSERT_TRUE(client.ConnectProgram("mavix"));
  std::vector<float> vSignal(8192);
  for (size_t i = 0; i < vSignal.size(); ++i) vSignal[i] = 0.25f * static_cast<float>(std::sin(0.13 * static_cast<double>(i)));
  ASSERT_TRUE(client.FramesWait(48000));
  ASSERT_TRUE(client.PlayAndRecord(vSignal, vSignal, vSignal.size() + 2048));
  bool bChanged = false;
  for (size_t i = 0; i + 1024 < vSignal.size() && !bChanged; ++i)
    bChanged = client.Recorded(0)[i + 256] != vSignal[i] && client.Recorded(0)[i] != vSignal[i];
  EXPECT_TRUE(bChanged) << "the drag did not reach the audio";

  CloseButtonPress();
  EXPECT_EQ(_pProgram->Wait(), 0) << _pProgram->Errors();
  EXPECT_GT(StateValue(TextRead(StatePath()), nTag), fDefault + 0.01f) << TextRead(StatePath());
}

// The session hears of the change, and that the save it asked for took it;
// the window's close saves nothing more.
TEST_F(JackWindow, UnderASessionTheDragMakesItDirtyAndTheSaveClean) {
  CSessionManager manager;
  ASSERT_TRUE(manager.Ready());
  ProgramStart(manager.Url());
  ASSERT_TRUE(manager.Await("/nsm/server/announce")) << _pProgram->Errors();
  const std::string szFile = _scratch.Path() + "/session/Mavix Graviq.nTEST.txp";
  ASSERT_TRUE(manager.Open(_scratch.Path() + "/session/Mavix Graviq.nTEST", "nTEST")) << _pProgram->Errors();
  ASSERT_TRUE(manager.Await("/nsm/client/is_clean"));
  WindowWait();

  const int nTag = Mavix::BandTag(17);
  FaderDrag(nTag);
  EXPECT_TRUE(manager.Await("/nsm/client/is_dirty")) << _pProgram->Errors();
  // The fader stays where the drag left it: the save takes that value.
  ASSERT_TRUE(manager.Send("/nsm/client/save", "", {}));
  EXPECT_TRUE(manager.Await("/reply", "/nsm/client/save")) << _pProgram->Errors();
  EXPECT_TRUE(manager.Await("/nsm/client/is_clean"));
  const std::string szSaved = TextRead(szFile);
  EXPECT_GT(StateValue(szSaved, nTag), Mavix::ParamRowOf(nTag)->fDefault + 0.01f) << szSaved;

  CloseButtonPress();
  EXPECT_EQ(_pProgram->Wait(), 0) << _pProgram->Errors();
  EXPECT_EQ(TextRead(szFile), szSaved);
  EXPECT_FALSE(std::filesystem::exists(StatePath()));
}
