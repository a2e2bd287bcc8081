// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's size on high-density screens, through the loaded module under
// a private X server: the size follows the X resources' Xft.dpi, draws its
// text at the scale, and the user's choice is kept for the next editor.

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "Signals.h"
#include "XTestInput.h"
#include "XvfbServer.h"
#include "editor/x11/EditorLayout.h"

using MavixTest::CPluginHost;
namespace Layout = Mavix::EditorLayout;

namespace {

// Checks that the editor's size follows the screen's Xft.dpi and that a size chosen by the user is
// kept. The fixture writes the DPI into the X resources on the root window, then asks the plug-in
// for its rectangle and opens the editor as a host would, so DpiSet() has to come before either.
// TitleHeight() measures the drawn text, which shows that the content is scaled and not just the
// window. Settings go to a temporary configuration folder that lasts for one test.
class EditorScale : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.Running()) GTEST_SKIP() << xvfb.Why();
    pX = XOpenDisplay(xvfb.Name().c_str());
    ASSERT_NE(pX, nullptr);
    if (!MavixTest::XTestAvailable(pX)) GTEST_SKIP() << "no XTest on the server";
    // The process id keeps test processes that run at the same time from sharing a settings
    // folder.
    configFolder = std::filesystem::temp_directory_path() / ("mavix-scale-" + std::to_string(getpid()));
    std::filesystem::create_directories(configFolder);
    setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
    // The scale variables of the developer's desktop are removed, and the settings folder is put
    // in place, before the instance is created, so that neither can influence the sizes under
    // test.
    unsetenv("GDK_SCALE");
    unsetenv("QT_SCALE_FACTOR");
    pHost.emplace(MAVIX_PLUGIN_PATH);
    effect = pHost->Create();
    ASSERT_NE(effect, nullptr);
    // The rate and block size match the 44100 Hz tones and the 512-sample buffers used for the
    // picture below.
    pHost->Prepare(effect, 44100.0f, 512);
  }
  void TearDown() override {
    if (pHost) {
      if (effect) pHost->Close(effect);
      pHost.reset();
    }
    if (pX) XCloseDisplay(pX);
    std::error_code error;
    // Tests in one process use the same path, so a saved size has to go before the next one
    // starts. The overload with an error code does not throw if the removal fails.
    std::filesystem::remove_all(configFolder, error);
  }
  void DpiSet(int a_nDpi) {
    const std::string szResources = "Xft.dpi:\t" + std::to_string(a_nDpi) + "\n";
    // RESOURCE_MANAGER on the root window is where X clients find the resources. Replacing it
    // leaves just this one entry, and the length leaves out the terminating null. The sync makes
    // sure that the server has the text before another connection asks for it.
    XChangeProperty(pX, DefaultRootWindow(pX), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(szResources.c_str()), static_cast<int>(szResources.size()));
    XSync(pX, False);
  }
  // The plug-in answers with a pointer to a rectangle of its own, so there is nothing to free
  // here. Without an answer the size is 0 by 0, which fails the comparisons.
  std::pair<int, int> Rect() {
    ERect* pRect = nullptr;
    pHost->Dispatch(effect, effEditGetRect, 0, 0, &pRect);
    if (!pRect) return {};
    return {pRect->right - pRect->left, pRect->bottom - pRect->top};
  }
  Window EditorOpen(Window a_parent) {
    pHost->Dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(a_parent)));
    const std::vector<Window> vChildren = MavixTest::ChildWindows(pX, a_parent);
    if (vChildren.size() != 1) return 0;
    Idle(5);
    return vChildren[0];
  }
  void Idle(int a_nCalls = 1) {
    for (int i = 0; i < a_nCalls; ++i) pHost->Dispatch(effect, effEditIdle);
  }
  // The rows of the title's text: those that differ from the ground left of it.
  int TitleHeight(Window a_editor, double a_fScale) {
    // The area searched grows with the scale: 150 by 44 pixels at 1x, 300 by 88 at 2x.
    const int w = static_cast<int>(150 * a_fScale), h = static_cast<int>(44 * a_fScale);
    const std::vector<uint32_t> v = MavixTest::WindowPixels(pX, a_editor, {0, 0, w, h});
    if (v.empty()) return 0;
    // The top left pixel stands for the ground, so it must lie outside the text.
    const uint32_t ground = v[0];
    int yFirst = -1, yLast = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (v[static_cast<size_t>(y * w + x)] != ground) {
          // One differing pixel is enough to count a row. The first such row is kept and the last
          // one moves down, so text in rows 14 to 27 gives 14.
          if (yFirst < 0) yFirst = y;
          yLast = y;
          break;
        }
    return yFirst < 0 ? 0 : yLast - yFirst + 1;
  }

  MavixTest::CXvfbServer xvfb;
  Display* pX = nullptr;
  std::filesystem::path configFolder;
  std::optional<CPluginHost> pHost;
  AEffect* effect = nullptr;
};

TEST_F(EditorScale, SizeFollowsXftDpiAndTextGrowsWithIt) {
  struct SCase {
    int nDpi;
    double fScale;
  };
  int nTitleAt1x = 0;
  // The 96 dpi case has to come first, since it sets the title height that the others are measured
  // against. The scale is the DPI over 96, so 144 gives 1.5 and a window of 1350 by 630.
  for (const SCase& c : {SCase{96, 1.0}, SCase{144, 1.5}, SCase{192, 2.0}}) {
    SCOPED_TRACE(c.nDpi);
    DpiSet(c.nDpi);
    const std::pair<int, int> size{static_cast<int>(Layout::WIDTH * c.fScale),
                                   static_cast<int>(Layout::HEIGHT * c.fScale)};
    EXPECT_EQ(Rect(), size);
    const Window parent = MavixTest::TopLevelCreate(pX, size.first, size.second);
    const Window editor = EditorOpen(parent);
    ASSERT_NE(editor, 0u);
    XWindowAttributes attributes{};
    XGetWindowAttributes(pX, editor, &attributes);
    EXPECT_EQ(std::make_pair(attributes.width, attributes.height), size);
    const int nTitle = TitleHeight(editor, c.fScale);
    if (c.fScale == 1.0) nTitleAt1x = nTitle;
    // Glyphs are drawn in whole pixels, so the height may be off by up to two rows from an exact
    // multiple.
    EXPECT_NEAR(nTitle, nTitleAt1x * c.fScale, 2.0) << "title text " << nTitle << " rows high";
    if (c.fScale == 2.0) {
      // The picture in the documentation: the analyser at 2x with a few tones and a shaped curve.
      const float afShape[] = {0.56f, 0.6f,  0.62f, 0.6f,  0.56f, 0.52f, 0.5f,  0.47f, 0.45f, 0.44f, 0.45f,
                               0.47f, 0.5f,  0.5f,  0.5f,  0.49f, 0.48f, 0.47f, 0.47f, 0.48f, 0.5f,  0.53f,
                               0.56f, 0.58f, 0.59f, 0.58f, 0.56f, 0.54f, 0.53f, 0.52f, 0.51f, 0.5f};
      for (int b = 0; b < 32; ++b) effect->setParameter(effect, b, afShape[b]);
      MavixTest::CSine aTones[] = {{55.0, 44100.0, 0.2}, {440.0, 44100.0, 0.1}, {3300.0, 44100.0, 0.03}};
      std::vector<float> vLeft(512), vRight(512), vTone(512);
      // 200 blocks of 512 samples are about 2.3 seconds of sound, with an idle after each so that
      // the editor keeps up with the audio.
      for (int i = 0; i < 200; ++i) {
        std::fill(vLeft.begin(), vLeft.end(), 0.0f);
        for (auto& tone : aTones) {
          tone.Fill(vTone);
          // Adds the tone and a little noise of at most 0.002. The noise is added once per tone,
          // so three times to each sample.
          for (size_t n = 0; n < vTone.size(); ++n)
            vLeft[n] += vTone[n] + 0.002f * static_cast<float>(std::rand() % 1000 - 500) / 500.0f;
        }
        vRight = vLeft;
        pHost->Process(effect, vLeft, vRight);
        Idle();
      }
      Idle(5);
      EXPECT_TRUE(MavixTest::WindowScreenshotWrite(pX, editor, size.first, size.second, MAVIX_SCREENSHOT_2X_PATH));
    }
    // The instance stays and just its editor closes, so the next DPI is met by a new opening.
    pHost->Dispatch(effect, effEditClose);
  }
}

// A click on the size button resizes at once, asks the host to follow, and
// the next editor of the user opens at the chosen size.
TEST_F(EditorScale, ChosenSizeTakesEffectAndIsRemembered) {
  // Starts at 1x, from which one click on the size button leads to 1.5x.
  DpiSet(96);
  const Window parent = MavixTest::TopLevelCreate(pX, Layout::WIDTH, Layout::HEIGHT);
  const Window editor = EditorOpen(parent);
  ASSERT_NE(editor, 0u);
  pHost->ClearCalls();
  const Layout::SRect button = Layout::SizeArea();
  MavixTest::PointerTo(pX, editor, button.x + button.w / 2, button.y + button.h / 2);
  MavixTest::ButtonSend(pX, Button1, true);
  MavixTest::ButtonSend(pX, Button1, false);
  ASSERT_TRUE(MavixTest::IdleUntil(pX, [&] { Idle(); }, [&] {
    return !pHost->CallsWith(audioMasterSizeWindow).empty();
  }));
  const MavixTest::SHostCall call = pHost->CallsWith(audioMasterSizeWindow).back();
  // audioMasterSizeWindow carries the width as index and the height as value: 900 by 420 at 1.5x.
  EXPECT_EQ(call.nIndex, 1350);
  EXPECT_EQ(call.nValue, 630);
  EXPECT_EQ(Rect(), std::make_pair(1350, 630));
  pHost->Dispatch(effect, effEditClose);

  // A second instance that has never opened an editor must already report the chosen size, so the
  // choice does not live in the first instance alone.
  AEffect* pOther = pHost->Create();
  ASSERT_NE(pOther, nullptr);
  ERect* pRect = nullptr;
  pHost->Dispatch(pOther, effEditGetRect, 0, 0, &pRect);
  ASSERT_NE(pRect, nullptr);
  EXPECT_EQ(pRect->right - pRect->left, 1350);
  pHost->Close(pOther);
  std::ifstream file(configFolder / "mavix-graviq" / "editor.conf");
  // A file that cannot be opened gives an empty text, and the search below then fails.
  std::string szText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(szText.find("scale=1.5"), std::string::npos) << szText;
}

}  // namespace
