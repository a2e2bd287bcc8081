// SPDX-License-Identifier: GPL-3.0-or-later
// The editor object inside a real instance, with a recording view controller
// installed through the factory: what the controller hears. What a host and
// the bridge see of the same object is in EditorInstanceTest.cpp.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostIndices.h"
#include "RecordingViewController.h"
#include "editor/HeadlessViewController.h"
#include "editor/Plugin.h"
#include "editor/VSTGUI.h"
#include "engine/params/ParameterModel.h"
#include "engine/stages/ProcessingRate.h"
#include "shell/DeviceDSP.h"

using MavixTest::CRecordingViewController;

namespace {

class EditorObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory captures this fixture, so it must not stay installed beyond the test; TearDown
    // puts the previous one back. The fixture keeps a share of each controller it makes, which
    // lets a test read the log after the device is gone.
    previousFactory = Mavix::SetViewControllerFactory([this] {
      ++controllersMade;
      controller = std::make_shared<CRecordingViewController>();
      return controller;
    });
  }
  void TearDown() override {
    // Closes a device that a test left open, also when a fatal assertion ended it early. This
    // comes before the factory is restored and while the recording controller still exists.
    if (device) Dispatch(effClose);
    Mavix::SetViewControllerFactory(previousFactory);
  }

  void Create() {
    device = new Mavix::CDeviceDSP(nullptr);
    // A fatal assertion in a helper leaves the helper, not the test calling it. The count has to
    // be zero beforehand, so a test that creates several devices resets it each time.
    ASSERT_EQ(controllersMade, 1);
  }
  VstIntPtr Dispatch(VstInt32 a_nOpcode, VstIntPtr a_nValue = 0, void* a_pPtr = nullptr) {
    const VstIntPtr result = device->dispatcher(a_nOpcode, 0, a_nValue, a_pPtr, 0.0f);
    // The device deletes itself on the close opcode. Forgetting it here keeps TearDown from
    // closing it again.
    if (a_nOpcode == effClose) device = nullptr;
    return result;
  }
  Mavix::CVSTGUI& Editor() { return *device->EditorObject(); }
  ERect Rect() {
    ERect* pRect = nullptr;
    EXPECT_EQ(Dispatch(effEditGetRect, 0, &pRect), 1);
    // Returns a copy, so a later request cannot change a rectangle the test still holds. If no
    // rectangle came back, the values of -1 make the comparisons fail instead of dereferencing
    // null.
    return pRect ? *pRect : ERect{-1, -1, -1, -1};
  }

  Mavix::ViewControllerFactory previousFactory;
  int controllersMade = 0;
  std::shared_ptr<CRecordingViewController> controller;
  Mavix::CDeviceDSP* device = nullptr;
};

void* _Window(uintptr_t a_nId) { return reinterpret_cast<void*>(a_nId); }

struct SLifecycle {
  const char* szName;
  std::vector<std::pair<VstInt32, uintptr_t>> vSteps;  // opcode, window id for the open opcode
  std::vector<std::string> vExpected;
};

// The second case ends with the editor still open: the log then goes from ParentAttach straight to
// DeInit, with no ParentDetach between. Window ids are logged in decimal, so 0x2a00001 appears as
// 44040193.
TEST_F(EditorObject, ControllerHearsTheEditorOpcodesInOrderAndDeInitOnceAtTheEnd) {
  const SLifecycle aCases[] = {
      {"never opened", {}, {"Init", "DeInit"}},
      {"open, close, open",
       {{effEditOpen, 0x2a00001}, {effEditClose, 0}, {effEditOpen, 0x2a00007}},
       {"Init", "ParentAttach 44040193", "ParentDetach", "ParentAttach 44040199", "DeInit"}},
      {"idle while open, closed before the end",
       {{effEditOpen, 5}, {effEditIdle, 0}, {effEditIdle, 0}, {effEditClose, 0}},
       {"Init", "ParentAttach 5", "Idle", "Idle", "ParentDetach", "DeInit"}},
  };
  for (const SLifecycle& c : aCases) {
    controllersMade = 0;
    Create();
    // Held for comparison after the close: opening the editor a second time must reuse the
    // controller made with the device, not ask the factory for another.
    const std::shared_ptr<CRecordingViewController> created = controller;
    for (const auto& [nOpcode, nWindow] : c.vSteps) {
      const VstIntPtr result = Dispatch(nOpcode, 0, nOpcode == effEditOpen ? _Window(nWindow) : nullptr);
      if (nOpcode == effEditOpen) {
        // The recording controller answers false to ParentAttach, yet the open opcode has to
        // report 1.
        EXPECT_EQ(result, 1) << c.szName;
      }
    }
    Dispatch(effClose);
    EXPECT_EQ(controllersMade, 1) << c.szName;
    EXPECT_EQ(controller, created) << c.szName;
    // The device is gone by now; the fixture's share keeps the controller and its log alive.
    EXPECT_EQ(controller->log, c.vExpected) << c.szName;
  }
}

TEST_F(EditorObject, EditorOpenStateFollowsTheOpenAndCloseOpcodes) {
  Create();
  EXPECT_FALSE(Editor().isOpen());
  Dispatch(effEditOpen, 0, _Window(9));
  EXPECT_TRUE(Editor().isOpen());
  Dispatch(effEditClose);
  EXPECT_FALSE(Editor().isOpen());
  // The flag says that the instance has an editor, not that one is open, so it stays set after
  // closing.
  EXPECT_EQ(device->getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
}

TEST_F(EditorObject, BridgeDesignatesTheInstanceAndOnlyTheControllerHoldsIt) {
  Create();
  ASSERT_TRUE(controller->bridge);
  EXPECT_EQ(controller->bridge->DSP(), static_cast<Mavix::CVSTDSP*>(device));
  // A count of 1 shows that the editor object holds no share of its own. Each call of Bridge()
  // adds one for as long as its result lives, so a handle kept in a variable before this line
  // would spoil the count.
  EXPECT_EQ(controller->bridge.use_count(), 1);
  EXPECT_EQ(Editor().Bridge(), controller->bridge);
  // Giving up the controller's share ends the bridge, and the editor object then hands out an
  // empty pointer.
  controller->bridge.reset();
  EXPECT_FALSE(Editor().Bridge());
}

// The controller asks its host, the bridge, for the analyser's tap; the
// bridge answers with the tap of the instance it designates.
TEST_F(EditorObject, HostHandsTheControllerTheInstancesAnalyserTap) {
  Create();
  ASSERT_TRUE(controller->bridge);
  Mavix::CEditorHost& rHost = *controller->bridge;
  EXPECT_EQ(rHost.AnalyserTap(), &device->AnalyserTap());
}

struct SSize {
  int32_t nWidth, nHeight;
  VstInt16 nRight, nBottom;
};

TEST_F(EditorObject, RectangleIsTheControllersSizeInSixteenBitsAskedAnewEachTime) {
  Create();
  EXPECT_EQ(Editor().isOpen(), false);
  const ERect first = Rect();  // before any open
  EXPECT_EQ(first.top, 0);
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.right, 640);
  EXPECT_EQ(first.bottom, 480);
  // Sizes keep their low sixteen bits, read as signed: 0x10000 + 640 comes out as 640, and 40000
  // as 40000 - 65536 = -25536. The largest value that passes unchanged is 32767.
  const SSize aCases[] = {
      {900, 420, 900, 420},
      {0x10000 + 640, 0x20000 + 480, 640, 480},
      {40000, 32767, -25536, 32767},
      {0, 0, 0, 0},
  };
  for (const SSize& c : aCases) {
    // The size changes behind the editor object's back, with no message sent; the next request has
    // to see it, so a cached rectangle would fail here.
    controller->width = c.nWidth;
    controller->height = c.nHeight;
    const ERect rect = Rect();
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, c.nRight) << c.nWidth;
    EXPECT_EQ(rect.bottom, c.nBottom) << c.nHeight;
  }
}

// One export: the text handed in, the answer the controller is set to give, what it should have
// received, and the text that should come out. An absent optional means "no text", which is
// different from an empty one.
struct SExport {
  const char* szName;
  Mavix::StrA szText;
  bool bIsPreset;
  std::optional<Mavix::StrA> szAnswer;
  std::optional<Mavix::StrA> szReceived;
  Mavix::StrA szResult;
};

TEST_F(EditorObject, ExportedHeaderGoesThroughTheControllerAsUTF8) {
  const Mavix::StrA szHeader = "<patch_name>Caf\xC3\xA9</patch_name>\r\n";
  // 0xC3 announces a second byte of the form 10xxxxxx, and 0x28 is not one, so the sequence is
  // malformed UTF-8.
  const Mavix::StrA szBroken = "<patch_name>\xC3\x28</patch_name>\r\n";
  const Mavix::StrA szAdded = szHeader + "<gui_zoom>2</gui_zoom>\r\n";
  // The controller's answer wins whenever it gives a text, even for a header it could not be
  // shown. With no answer, the original bytes come out unchanged, malformed ones included. An
  // empty header still reaches the controller as an empty text, not as an absent one.
  const SExport aCases[] = {
      {"controller adds to the header", szHeader, true, szAdded, szHeader, szAdded},
      {"controller answers no text", szHeader, false, std::nullopt, szHeader, szHeader},
      {"header not UTF-8, answer ignored", szBroken, false, std::nullopt, std::nullopt, szBroken},
      {"header not UTF-8, controller's own text", szBroken, true, szAdded, std::nullopt, szAdded},
      {"empty header", "", false, Mavix::StrA(""), Mavix::StrA(""), ""},
  };
  Create();
  for (const SExport& c : aCases) {
    // Creating the device has logged Init, and each case logs a message of its own; the comparison
    // expects exactly one entry.
    controller->log.clear();
    controller->exportAnswer = c.szAnswer;
    EXPECT_EQ(Editor().OnTXPExport(c.szText, c.bIsPreset), c.szResult) << c.szName;
    EXPECT_EQ(controller->received, c.szReceived) << c.szName;
    EXPECT_EQ(controller->log, std::vector<std::string>{c.bIsPreset ? "OnTXPExport preset" : "OnTXPExport state"})
        << c.szName;
  }
}

TEST_F(EditorObject, AppliedTextIsShownToTheControllerAsUTF8) {
  Create();
  Editor().OnTXPApply("<plugin_id>1298610040</plugin_id>\r\n", true);
  EXPECT_EQ(controller->received, Mavix::StrA("<plugin_id>1298610040</plugin_id>\r\n"));
  // 0xFF and 0xFE occur nowhere in UTF-8. The message is still delivered, but without a text, as
  // the log below confirms.
  Editor().OnTXPApply("\xFF\xFE", false);
  EXPECT_EQ(controller->received, std::nullopt);
  EXPECT_EQ(controller->log, (std::vector<std::string>{"Init", "OnTXPApply preset", "OnTXPApply state"}));
}

TEST_F(EditorObject, InstanceWithoutAControllerStillServesTheEditorOpcodes) {
  // This factory runs but yields no controller. Replacing the recording one here does no harm to
  // the clean-up, since TearDown restores the factory saved in SetUp.
  Mavix::SetViewControllerFactory([] { return std::shared_ptr<Mavix::CPluginViewController>(); });
  // Made directly, because Create() insists on a controller from the recording factory.
  device = new Mavix::CDeviceDSP(nullptr);
  EXPECT_EQ(device->getAeffect()->flags, MavixTest::EQUALISER_FLAGS);
  // With nobody to ask for a size, the request still succeeds and gives an empty rectangle.
  const ERect rect = Rect();
  EXPECT_EQ(rect.right, 0);
  EXPECT_EQ(rect.bottom, 0);
  EXPECT_EQ(Dispatch(effEditOpen, 0, _Window(4)), 1);
  Dispatch(effEditIdle);
  Dispatch(effEditClose);
  EXPECT_EQ(Editor().OnTXPExport("text", false), "text");
  // The controller is what keeps the bridge alive; without one there is no bridge to hand out.
  EXPECT_FALSE(Editor().Bridge());
}

TEST_F(EditorObject, EmptyFactoryRestoresTheHeadlessController) {
  // Installing a null factory hands back the one that was in place, here the recording one, and
  // makes the headless controller the default again.
  const Mavix::ViewControllerFactory recording = Mavix::SetViewControllerFactory(nullptr);
  EXPECT_TRUE(recording);
  device = new Mavix::CDeviceDSP(nullptr);
  auto* pHeadless = dynamic_cast<Mavix::CHeadlessViewController*>(Editor().ViewController().get());
  ASSERT_NE(pHeadless, nullptr);
  const ERect rect = Rect();
  EXPECT_EQ(rect.right, 900);
  EXPECT_EQ(rect.bottom, 420);
  // The headless controller keeps the bridge and passes texts through.
  ASSERT_TRUE(Editor().Bridge());
  EXPECT_EQ(Editor().Bridge()->DSP(), static_cast<Mavix::CVSTDSP*>(device));
  EXPECT_EQ(Editor().OnTXPExport("<a>b</a>\r\n", true), "<a>b</a>\r\n");
  // Confirms that the recording factory was really out of use when the device was created.
  EXPECT_EQ(controllersMade, 0);
}

// A controller that asks its host for the rate the audio path runs at on
// every idle, as the window does.
class CRateRecordingViewController : public CRecordingViewController {
 public:
  void Idle() override {
    // Needs the bridge, which the controller has between Init and DeInit; an Idle outside that
    // span would dereference null.
    Mavix::CEditorHost& rHost = *bridge;
    vRates.push_back(rHost.ProcessingRate());
  }
  std::vector<Mavix::SProcessingRate> vRates;
};

// Stands apart from the fixture, whose factory makes a different controller. Its factory captures
// a local by reference and therefore has to be replaced before the test returns.
TEST(EditorObjectRate, ControllerLearnsTheRateAndFactorTheInstanceRunsAt) {
  std::shared_ptr<CRateRecordingViewController> controller;
  const Mavix::ViewControllerFactory previous = Mavix::SetViewControllerFactory([&] {
    controller = std::make_shared<CRateRecordingViewController>();
    return controller;
  });
  auto* device = new Mavix::CDeviceDSP(nullptr);
  // Sends one idle and returns the rate it recorded. The editor is not opened for this: idle
  // reaches the controller all the same.
  auto idle = [&] {
    device->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
    return controller->vRates.back();
  };
  device->dispatcher(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  // 2/3 is step 2 on the scale of thirds, reported as a factor of 4. The rate is right even before
  // the first block has run.
  device->setParameter(MavixTest::HostIndex::OVERSAMPLING, 2.0f / 3.0f);
  EXPECT_EQ(idle(), (Mavix::SProcessingRate{96000.0f, 4}));
  // Once a block ran at x4, an index that selects no factor keeps x4, as the engine does.
  std::vector<float> left(64), right(64);
  float* apf[2] = {left.data(), right.data()};
  device->processReplacing(apf, apf, 64);
  device->ParamValueSet(Mavix::TAG_OVERSAMPLING, 7.0f, false);
  EXPECT_EQ(idle(), (Mavix::SProcessingRate{96000.0f, 4}));
  // The device closes while the local controller pointer its factory refers to is still in scope;
  // the previous factory returns after that.
  device->dispatcher(effClose, 0, 0, nullptr, 0.0f);
  Mavix::SetViewControllerFactory(previous);
}

}  // namespace
