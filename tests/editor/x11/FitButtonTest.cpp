// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's Fit button through the controller, with an editor host of the
// test's own and stand-in file choosers on PATH: what it sets, what it leaves
// alone, and that the chooser neither holds up idle nor outlives the window.

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "XTestInput.h"
#include "XvfbServer.h"
#include "editor/EditorHost.h"
#include "editor/x11/X11ViewController.h"
#include "engine/fit/BandFit.h"
#include "engine/fit/TargetReader.h"
#include "engine/params/ParameterTable.h"

namespace {

using Mavix::Testing::CScopedEnvironment;
using Mavix::Testing::CTempFolder;
using Mavix::Testing::ProcessEnded;
using Mavix::Testing::ReadFile;
using Mavix::Testing::WriteFile;
using Mavix::Testing::WriteProgram;

// A headphone-style correction as a measurement tool writes one.
const char k_szTarget[] =
    "# frequency dB\n20 4\n60 3.5\n150 1\n400 0\n1000 0\n2000 -1.5\n3000 -3\n4500 -0.5\n8000 5\n10000 2\n16000 0\n";

struct SCall {
  std::string szWhat;
  int nTag;
  float fValue;
  bool operator==(const SCall&) const = default;
};
std::ostream& operator<<(std::ostream& a_rOut, const SCall& a_rCall) {
  return a_rOut << a_rCall.szWhat << " " << a_rCall.nTag << " " << a_rCall.fValue;
}

// Keeps the values it is given and records the gestures.
class CFitHost final : public Mavix::CEditorHost {
 public:
  CFitHost() {
    for (const Mavix::SParamRow& rRow : Mavix::PARAM_TABLE) afValue[rRow.nTag] = rRow.fDefault;
  }
  float paramValueGet(int32_t a_nTag) override {
    ++nReads;
    return afValue.count(a_nTag) ? afValue[a_nTag] : 0.0f;
  }
  void paramValueSet(int32_t a_nTag, float a_fValue) override {
    vCalls.push_back({"set", a_nTag, a_fValue});
    afValue[a_nTag] = a_fValue;
  }
  void paramAutomationBegin(int32_t a_nTag) override { vCalls.push_back({"begin", a_nTag, 0.0f}); }
  void paramAutomationEnd(int32_t a_nTag) override { vCalls.push_back({"end", a_nTag, 0.0f}); }
  void setHostEditorSize(int32_t, int32_t) override {}
  Mavix::SProcessingRate ProcessingRate() override { return rate; }
  Mavix::CAnalyserTap* AnalyserTap() override { return nullptr; }

  std::map<int, float> afValue;
  std::vector<SCall> vCalls;
  Mavix::SProcessingRate rate{48000.0f, 1};
  int nReads = 0;
};

class FitButton : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.Running()) GTEST_SKIP() << xvfb.Why();
    pX = XOpenDisplay(nullptr);
    ASSERT_NE(pX, nullptr);
    piHost = std::make_shared<CFitHost>();
    controller.HostInit(piHost);
  }
  void TearDown() override {
    controller.DeInit();
    if (pX) XCloseDisplay(pX);
  }
  void Open() {
    const Window parent = MavixTest::TopLevelCreate(pX, 900, 420);
    ASSERT_TRUE(controller.ParentAttach(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
    controller.Idle();
  }
  // The stand-in chooser prints a_rszPath and exits as a user's OK does.
  void ChooserGives(const std::string& a_rszPath, int a_nExit = 0) {
    WriteProgram(bin / "zenity", "printf '%s\\n' '" + a_rszPath + "'\nexit " + std::to_string(a_nExit) + "\n");
  }
  // Idles until the condition holds; the bound only keeps a broken editor from hanging the test.
  bool IdleUntil(const std::function<bool()>& a_fnDone) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!a_fnDone()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      controller.Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool Settled() { return controller.ChooserProcess() == 0 && controller.StatusText().find("Fitting") != 0; }
  std::vector<SCall> Gestures() const { return piHost->vCalls; }

  MavixTest::CXvfbServer xvfb;
  Display* pX = nullptr;
  CTempFolder bin;
  // /bin stays reachable for the stand-ins' own shell; the real dialogs are not there.
  CScopedEnvironment path{"PATH", bin.Path() + ":/bin"};
  CScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
  std::shared_ptr<CFitHost> piHost;
  Mavix::CX11ViewController controller;
};

// The fit takes the rate from the host and the switches from the setting;
// every parameter it changes is one gesture of one value, in host order.
TEST_F(FitButton, SetsExactlyWhatTheBandFitGivesOneGesturePerChange) {
  const struct {
    float fRate;
    int nFactorInUse;
    int nOversampling;  // index
    bool bLowCut, bHighQuality;
  } aCases[] = {
      {48000.0f, 1, 0, false, false},
      {44100.0f, 2, 3, true, true},  // the setting's x8, not yet the factor in use
  };
  WriteFile(bin / "target.txt", k_szTarget);
  ChooserGives(bin / "target.txt");
  for (const auto& c : aCases) {
    piHost = std::make_shared<CFitHost>();
    piHost->rate = {c.fRate, c.nFactorInUse};
    piHost->afValue[Mavix::TAG_OVERSAMPLING] = Mavix::ParamModel::OversamplingNormalised(static_cast<float>(c.nOversampling));
    piHost->afValue[Mavix::TAG_LOW_CUT] = c.bLowCut ? 1.0f : 0.0f;
    piHost->afValue[Mavix::TAG_HIGH_QUALITY] = c.bHighQuality ? 1.0f : 0.0f;
    piHost->afValue[Mavix::TAG_BAND_FIRST + 4] = 0.7f;
    controller.DeInit();
    controller.HostInit(piHost);
    Open();
    const std::map<int, float> afBefore = piHost->afValue;

    controller.FitChoose();
    ASSERT_TRUE(IdleUntil([&] { return controller.StatusText().find("Fitted") == 0; })) << controller.StatusText();

    Mavix::Fit::SFitSetup setup;
    setup.fRate = c.fRate;
    setup.nFactor = 1 << c.nOversampling;
    setup.bLowCut = c.bLowCut;
    setup.bHighQuality = c.bHighQuality;
    const Mavix::Fit::SFitResult expected = Mavix::Fit::BandsFit(Mavix::Fit::TargetRead(k_szTarget).curve, setup);
    std::vector<SCall> vExpected;
    for (const Mavix::SParamRow& rRow : Mavix::PARAM_TABLE) {
      float fValue = 0.0f;
      if (Mavix::IsBandTag(rRow.nTag)) fValue = expected.afBand[static_cast<size_t>(Mavix::BandOfTag(rRow.nTag))];
      else if (rRow.nTag == Mavix::TAG_INPUT_GAIN) fValue = expected.fInputGain;
      else if (rRow.nTag == Mavix::TAG_SCALE) fValue = expected.bWide ? 1.0f : 0.0f;
      else continue;
      if (fValue == afBefore.at(rRow.nTag)) continue;
      vExpected.push_back({"begin", rRow.nTag, 0.0f});
      vExpected.push_back({"set", rRow.nTag, fValue});
      vExpected.push_back({"end", rRow.nTag, 0.0f});
    }
    EXPECT_GT(vExpected.size(), 3u * 20u) << "the target moves most bands";
    EXPECT_EQ(Gestures(), vExpected) << c.fRate;
    EXPECT_LT(expected.fPreampDb, 0.0) << "the target lifts, so the fit lowers the input";
  }
}

// Nothing is set, and the status line says what is wrong with the file.
TEST_F(FitButton, UnreadableTargetChangesNothingAndSaysWhy) {
  WriteFile(bin / "broken.txt", "20 1\n40 x\n");
  WriteFile(bin / "falling.csv", "frequency,raw\n100,1\n50,2\n");
  std::string szReaderError;
  try {
    Mavix::Fit::TargetRead("20 1\n40 x\n");
  } catch (const Mavix::Fit::CTargetError& rError) {
    szReaderError = rError.what();
  }
  ASSERT_FALSE(szReaderError.empty());
  const struct {
    std::string szPath;
    std::string szStatus;
  } aCases[] = {
      {bin / "broken.txt", "broken.txt: " + szReaderError},
      {bin / "falling.csv", "falling.csv: line 3"},
      {bin / "missing.txt", "Cannot read missing.txt: No such file or directory"},
      {bin.Path(), "Cannot read " + std::filesystem::path(bin.Path()).filename().string() + ": it is a folder"},
  };
  Open();
  for (const auto& c : aCases) {
    ChooserGives(c.szPath);
    controller.FitChoose();
    ASSERT_TRUE(IdleUntil([&] { return Settled(); }));
    EXPECT_EQ(controller.StatusText().find(c.szStatus), 0u) << controller.StatusText();
    EXPECT_TRUE(Gestures().empty()) << c.szPath;
  }
}

TEST_F(FitButton, CancelledOrMissingChooserChangesNothing) {
  Open();
  ChooserGives("", 1);
  controller.FitChoose();
  ASSERT_TRUE(IdleUntil([&] { return Settled(); }));
  EXPECT_EQ(controller.StatusText(), "");
  std::remove((bin / "zenity").c_str());
  controller.FitChoose();
  EXPECT_EQ(controller.StatusText().find("No file chooser"), 0u) << controller.StatusText();
  controller.Idle();
  EXPECT_TRUE(Gestures().empty());
}

// While the user looks at the chooser, idle goes on reading the host and
// returns; the window's going, or the instance's, ends the chooser.
TEST_F(FitButton, OpenChooserNeitherHoldsUpIdleNorOutlivesTheWindow) {
  WriteProgram(bin / "zenity", "echo $$ > '" + (bin / "pid") + ".new'\nmv '" + (bin / "pid") + ".new' '" +
                                   (bin / "pid") + "'\nexec sleep 600\n");
  for (const bool bInstanceGoes : {false, true}) {
    std::remove((bin / "pid").c_str());
    Open();
    controller.FitChoose();
    ASSERT_TRUE(IdleUntil([&] { return !ReadFile(bin / "pid").empty(); }));
    const pid_t nChooser = std::stoi(ReadFile(bin / "pid"));
    EXPECT_EQ(controller.ChooserProcess(), nChooser);
    const int nReads = piHost->nReads;
    for (int i = 0; i < 5; ++i) controller.Idle();
    EXPECT_GT(piHost->nReads, nReads) << "idle polls the host while the chooser is open";
    controller.FitChoose();  // a second press while it is open starts no second chooser
    EXPECT_EQ(controller.ChooserProcess(), nChooser);
    if (bInstanceGoes) {
      controller.DeInit();
      controller.HostInit(piHost);
    } else {
      controller.ParentDetach();
    }
    EXPECT_EQ(controller.ChooserProcess(), 0);
    EXPECT_TRUE(ProcessEnded(nChooser));
    EXPECT_TRUE(Gestures().empty());
  }
}

}  // namespace
