// SPDX-License-Identifier: GPL-3.0-or-later
// The editor opcodes and the bridge of an instance, heard through a recording
// host callback: one body over an instance built into this program and one of
// the loaded module. The bridge is reached the way a view controller in
// another module would reach it: through its virtual messages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "HostIndices.h"
#include "PatchFixtures.h"
#include "PluginHost.h"
#include "host/HostContext.h"
#include "host/PluginModule.h"
#include "editor/Plugin.h"
#include "editor/VSTGUI.h"
#include "shell/DeviceDSP.h"
#include "shell/VSTDSP.h"

namespace HostIndex = MavixTest::HostIndex;

using MavixTest::SHostCall;

namespace {

// An instance and the calls it made to its host since the last clear.
class CEditorInstance {
 public:
  // Virtual because the fixture owns its instance through a pointer to this base; deleting it must
  // run the derived destructor.
  virtual ~CEditorInstance() = default;
  virtual AEffect* Effect() = 0;
  virtual std::vector<SHostCall> Calls() const = 0;
  virtual void CallsClear() = 0;
  // Once this returns, Effect() answers null, and a record pointer taken earlier must no longer be
  // used.
  virtual void Close() = 0;  // the close opcode
};

class CModuleInstance final : public CEditorInstance {
 public:
  // The effect comes from the host member, so _host has to stay declared ahead of _pEffect:
  // members are initialised in declaration order, whatever the initialiser list says.
  CModuleInstance() : _pEffect(_host.Create()) {}
  AEffect* Effect() override { return _pEffect; }
  std::vector<SHostCall> Calls() const override { return _host.Calls(); }
  void CallsClear() override { _host.ClearCalls(); }
  void Close() override {
    _host.Close(_pEffect);
    _pEffect = nullptr;
  }

 private:
  MavixTest::CPluginHost _host;
  AEffect* _pEffect;
};

// A device built here, its host a context of the host library's kind that
// records as the test host does, found through the record as the library
// finds it. The constructor calls its host before the record can carry it.
class CBuiltInInstance final : public CEditorInstance, public Mavix::Host::CHostContext {
 public:
  // While the device's constructor runs, nobody has its record yet, so the callback could not find
  // this context through it. The thread-local pointer stands in for just that call and is cleared
  // again before the record takes over.
  CBuiltInInstance() {
    t_pCreating = this;
    auto* pDevice = new Mavix::CDeviceDSP(&_Callback);
    t_pCreating = nullptr;
    _pEffect = pDevice->getAeffect();
    // The cast to CHostContext matters: it is the second base, so its address can differ from that
    // of this object. The integer has to hold the address of the base that is read back from it.
    _pEffect->resvd1 = reinterpret_cast<VstIntPtr>(static_cast<Mavix::Host::CHostContext*>(this));
  }
  // Closes the device unless a test already did. The mutex and the call list still exist while
  // this body runs, so host calls made during the close can be recorded.
  ~CBuiltInInstance() override {
    if (_pEffect) Close();
  }
  AEffect* Effect() override { return _pEffect; }
  std::vector<SHostCall> Calls() const override {
    std::lock_guard lock(_mutex);
    return _calls;
  }
  void CallsClear() override {
    std::lock_guard lock(_mutex);
    _calls.clear();
  }
  // The close opcode ends the device's life, record included. Clearing the pointer keeps the
  // destructor from sending a second close to freed memory.
  void Close() override {
    _pEffect->dispatcher(_pEffect, effClose, 0, 0, nullptr, 0.0f);
    _pEffect = nullptr;
  }
  // Records the call first, then answers it. The pointer argument is kept as a mere "was there
  // one", since what it points to may be gone when a test reads the list. The lock covers the
  // append alone, so the base class answers without it. A size request is answered with 1 here;
  // other opcodes get the base's answer.
  VstIntPtr HostCall(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue, void* a_pPtr,
                     float a_fOpt) override {
    {
      std::lock_guard lock(_mutex);
      _calls.push_back({a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr != nullptr, a_fOpt});
    }
    if (a_nOpcode == audioMasterSizeWindow) return 1;
    return CHostContext::HostCall(a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt);
  }

 private:
  static VstIntPtr _Callback(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue,
                             void* a_pPtr, float a_fOpt) {
    Mavix::Host::CHostContext* pContext = Mavix::Host::CPluginModule::ContextOf(a_pEffect);
    // The record's context takes precedence; the creating instance is the fallback during
    // construction. With neither, the callback answers 0.
    if (!pContext) pContext = t_pCreating;
    return pContext ? pContext->HostCall(a_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt) : 0;
  }

  // One pointer per thread, so an instance under construction on one thread cannot receive the
  // calls of another.
  static thread_local CBuiltInInstance* t_pCreating;
  AEffect* _pEffect = nullptr;
  // Mutable so that the const Calls() can lock it too.
  mutable std::mutex _mutex;
  std::vector<SHostCall> _calls;
};

thread_local CBuiltInInstance* CBuiltInInstance::t_pCreating = nullptr;

// One way of making an instance. The name becomes the suffix of the test name, and the function
// runs anew in each SetUp, so tests share no instance.
struct SEditorDriver {
  const char* szName;
  std::function<std::unique_ptr<CEditorInstance>()> fnCreate;
};

// GoogleTest finds this by argument type and prints the name in messages, where it would otherwise
// dump the bytes of the struct.
void PrintTo(const SEditorDriver& a_rDriver, std::ostream* a_pStream) { *a_pStream << a_rDriver.szName; }

class EditorInstance : public ::testing::TestWithParam<SEditorDriver> {
 protected:
  // The assertions are fatal, so a test body does not run without an effect, an editor and a live
  // bridge. The final clear drops what the instance said to its host while being created;
  // otherwise Heard() would start with those calls.
  void SetUp() override {
    instance = GetParam().fnCreate();
    effect = instance->Effect();
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(Editor(), nullptr);
    ASSERT_TRUE(Editor()->Bridge());
    instance->CallsClear();
  }
  VstIntPtr Dispatch(VstInt32 a_nOpcode, VstIntPtr a_nValue = 0, void* a_pPtr = nullptr) {
    return effect->dispatcher(effect, a_nOpcode, 0, a_nValue, a_pPtr, 0.0f);
  }
  Mavix::CVSTDSP* Instance() {
    // The record holds an untyped pointer to the AudioEffect base. It has to become that type
    // first and be cast down from there; going straight to CVSTDSP would skip any address
    // adjustment between the two. Nothing checks the type at run time.
    return static_cast<Mavix::CVSTDSP*>(static_cast<AudioEffect*>(effect->object));
  }
  Mavix::CVSTGUI* Editor() { return static_cast<Mavix::CVSTGUI*>(Instance()->getEditor()); }
  // A fresh handle for every use: the test must not keep the bridge alive.
  std::shared_ptr<CPlugin> Bridge() { return Editor()->Bridge(); }
  // The host calls since the last clear, as (opcode, index, value, option).
  std::vector<std::string> Heard() {
    std::vector<std::string> v;
    // Options are compared as text with the six decimals of std::to_string: an automation of index
    // 35 to 0.75 ends in "35 0 0.750000".
    for (const SHostCall& call : instance->Calls())
      v.push_back(std::to_string(call.nOpcode) + " " + std::to_string(call.nIndex) + " " +
                  std::to_string(call.nValue) + " " + std::to_string(call.fOpt));
    return v;
  }
  size_t AutomationCount() {
    size_t n = 0;
    for (const SHostCall& call : instance->Calls()) n += call.nOpcode == audioMasterAutomate ? 1 : 0;
    return n;
  }

  std::unique_ptr<CEditorInstance> instance;
  AEffect* effect = nullptr;
};

// Builds an expected entry in the very format of Heard(); the two must change together, or the
// comparisons fail on spacing alone.
std::string _Call(VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue, float a_fOpt) {
  return std::to_string(a_nOpcode) + " " + std::to_string(a_nIndex) + " " + std::to_string(a_nValue) + " " +
         std::to_string(a_fOpt);
}

TEST_P(EditorInstance, InstanceAnnouncesItsEditor) { EXPECT_EQ(effect->flags, MavixTest::EQUALISER_FLAGS); }

TEST_P(EditorInstance, RectangleBeforeAnyOpenIsTheControllersSize) {
  ERect* pRect = nullptr;
  ASSERT_EQ(Dispatch(effEditGetRect, 0, &pRect), 1);
  ASSERT_NE(pRect, nullptr);
  EXPECT_EQ(pRect->top, 0);
  EXPECT_EQ(pRect->left, 0);
  EXPECT_EQ(pRect->right, 900);
  EXPECT_EQ(pRect->bottom, 420);
  // Without a place to put the rectangle, the opcode answers 0 instead of writing.
  EXPECT_EQ(Dispatch(effEditGetRect, 0, nullptr), 0);
}

TEST_P(EditorInstance, ProgramNameSurvivesOpeningAndClosingTheEditor) {
  char szName[] = "Late Night Bass";
  Dispatch(effSetProgramName, 0, szName);
  // An X11 window id that no display knows: the editor must not touch it.
  EXPECT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(0x3c00007)), 1);
  Dispatch(effEditIdle);
  Dispatch(effEditClose);
  EXPECT_EQ(Dispatch(effEditOpen, 0, reinterpret_cast<void*>(0x3c00009)), 1);
  Dispatch(effEditClose);
  char szRead[25];
  // The filler contains no terminator, so the comparison below passes only if the opcode writes
  // both the name and its closing zero.
  std::memset(szRead, 0x7f, sizeof szRead);
  Dispatch(effGetProgramName, 0, szRead);
  EXPECT_STREQ(szRead, "Late Night Bass");
}

TEST_P(EditorInstance, BridgeDesignatesItsInstance) { EXPECT_EQ(Bridge()->DSP(), Instance()); }

struct SGesture {
  int32_t nTag;
  std::vector<std::string> vExpected;
};

TEST_P(EditorInstance, GestureReachesTheHostAsBeginAutomateEnd) {
  // Tags and host indices do not differ by a fixed amount: tag 2 is index 0, tag 38 is index 35
  // and tag 39 is index 37. A tag without a host index must leave the host silent for all three
  // messages, not just for the value.
  const SGesture aCases[] = {
      {2, {_Call(audioMasterBeginEdit, 0, 0, 0.0f), _Call(audioMasterAutomate, 0, 0, 0.75f),
           _Call(audioMasterEndEdit, 0, 0, 0.0f)}},
      {38, {_Call(audioMasterBeginEdit, 35, 0, 0.0f), _Call(audioMasterAutomate, 35, 0, 0.75f),
            _Call(audioMasterEndEdit, 35, 0, 0.0f)}},
      {39, {_Call(audioMasterBeginEdit, 37, 0, 0.0f), _Call(audioMasterAutomate, 37, 0, 0.75f),
            _Call(audioMasterEndEdit, 37, 0, 0.0f)}},
      {-3, {}},  // the read-only indicator has no host index
      {1, {}},
  };
  for (const SGesture& c : aCases) {
    // Each case expects its own calls alone, so those of the previous tag go first.
    instance->CallsClear();
    Bridge()->paramAutomationBegin(c.nTag);
    Bridge()->paramValueSet(c.nTag, 0.75f);
    Bridge()->paramAutomationEnd(c.nTag);
    EXPECT_EQ(Heard(), c.vExpected) << "tag " << c.nTag;
  }
}

TEST_P(EditorInstance, ValuesAreNormalised) {
  // Tag 37 moves in thirds: 0.5 lies midway between 1/3 and 2/3 and reads back as 2/3, through the
  // bridge and through the host's own parameter call alike.
  Bridge()->paramValueSet(37, 0.5f);
  EXPECT_EQ(Bridge()->paramValueGet(37), 2.0f / 3.0f);
  EXPECT_EQ(effect->getParameter(effect, HostIndex::OVERSAMPLING), 2.0f / 3.0f);
  // Tag 35 is a switch here: 0.2 already reads back as fully on. The untouched tag 2 keeps its
  // default of 0.5.
  Bridge()->paramValueSet(35, 0.2f);
  EXPECT_EQ(Bridge()->paramValueGet(35), 1.0f);
  EXPECT_EQ(Bridge()->paramValueGet(2), 0.5f);
}

TEST_P(EditorInstance, HostEditorSizeBecomesTheSizeWindowRequest) {
  // The width travels in the index and the height in the value of a single host call.
  Bridge()->setHostEditorSize(800, 400);
  EXPECT_EQ(Heard(), std::vector<std::string>{_Call(audioMasterSizeWindow, 800, 400, 0.0f)});
}

TEST_P(EditorInstance, IndicationUpdateTakesThePeaksAndTellsTheHostNothing) {
  Mavix::Host::Prepare(effect, 44100.0f, 512);
  std::vector<float> left(512), right(512, 0.0f);
  // About eight periods of a sine on the left channel, its peak near 0.9, with the right channel
  // silent: one loud channel has to be enough to light the indicator.
  for (size_t i = 0; i < left.size(); ++i) left[i] = 0.9f * static_cast<float>(std::sin(0.1 * static_cast<double>(i)));
  float* apf[2] = {left.data(), right.data()};
  effect->processReplacing(effect, apf, apf, 512);
  // Drops whatever preparing and processing told the host, so the last check speaks for the two
  // updates alone.
  instance->CallsClear();
  Bridge()->updateIndication();
  EXPECT_EQ(Bridge()->paramValueGet(-3), 1.0f);
  // No block ran since the first update, which used up the peaks; the indicator therefore falls
  // back to 0.
  Bridge()->updateIndication();
  EXPECT_EQ(Bridge()->paramValueGet(-3), 0.0f);
  EXPECT_TRUE(Heard().empty());
}

// The state text of a new instance, line for line.
Mavix::StrA _DefaultState(const char* a_szPatchName) {
  Mavix::StrA sz =
      "<patch_format>textual</patch_format>\r\n"
      "<patch_version>1</patch_version>\r\n"
      "<app_title>Mavix Graviq</app_title>\r\n"
      "<app_version>1.0.0.0</app_version>\r\n"
      "<plugin_id>1298610040</plugin_id>\r\n";
  sz += std::string("<patch_name>") + a_szPatchName + "</patch_name>\r\n";
  for (int nTag = 2; nTag <= 34; ++nTag) sz += "<param tag=\"" + std::to_string(nTag) + "\" >0.500</param>\r\n";
  // 38 stands before 37 on purpose. The text is compared as a whole, so the order of lines counts
  // as much as their values. With the 33 tags above, this makes 38 parameter lines.
  for (int nTag : {35, 36, 38, 37, 39}) sz += "<param tag=\"" + std::to_string(nTag) + "\" >0.000</param>\r\n";
  return sz;
}

TEST_P(EditorInstance, ExportNamesPresetAndState) {
  EXPECT_EQ(Bridge()->txpExport(true), _DefaultState("Mavix Graviq Patch"));
  EXPECT_EQ(Bridge()->txpExport(false), _DefaultState("Mavix Graviq State"));
  EXPECT_TRUE(Heard().empty());
}

TEST_P(EditorInstance, ApplyAcceptsOurTextAndRefusesOthers) {
  // The state text carries three decimals. 0.125 survives that exactly, which the equality check
  // after applying it relies on.
  Bridge()->paramValueSet(5, 0.125f);
  Bridge()->paramValueSet(37, 1.0f);
  const std::optional<Mavix::StrA> szSaved = Bridge()->txpExport(false);
  ASSERT_TRUE(szSaved);
  Bridge()->paramValueSet(5, 0.9f);
  Bridge()->paramValueSet(37, 0.0f);

  Mavix::StrA szForeign = *szSaved;
  // The foreign text differs from the accepted one in the last digit of the plug-in id alone, so a
  // refusal can have no other cause. If the id were absent, find() would yield npos and replace()
  // would throw.
  szForeign.replace(szForeign.find("1298610040"), 10, "1298610041");
  const std::optional<Mavix::StrA> aRefused[] = {std::nullopt, Mavix::StrA(), szForeign};
  // A refusal must leave the instance untouched: the values set after saving, 0.9 and 0, have to
  // be there after each attempt.
  for (const std::optional<Mavix::StrA>& szText : aRefused) {
    EXPECT_FALSE(Bridge()->txpApply(szText));
    EXPECT_EQ(Bridge()->paramValueGet(5), 0.9f);
    EXPECT_EQ(Bridge()->paramValueGet(37), 0.0f);
  }

  instance->CallsClear();
  EXPECT_TRUE(Bridge()->txpApply(szSaved));
  EXPECT_EQ(Bridge()->paramValueGet(5), 0.125f);
  EXPECT_EQ(Bridge()->paramValueGet(37), 1.0f);
  // Applying announces the whole set, not just what changed: 33 + 5 = 38 automations, although two
  // values differ.
  EXPECT_EQ(AutomationCount(), 38u);
}

TEST_P(EditorInstance, ConvertedPresetAppliesThroughASeparateRequest) {
  // The record stores tag 37 as the plain step 2, not as a fraction; once applied, it reads back
  // as 2/3.
  const std::vector<uint8_t> vFxp = MavixTest::Fxp(MavixTest::kOwnID, MavixTest::Record({{2, 0.25f}, {37, 2.0f}}));
  const std::optional<Mavix::StrA> szText = Bridge()->fxpToTXP(vFxp.data(), vFxp.size(), Mavix::StrA("Bright"));
  ASSERT_TRUE(szText);
  EXPECT_NE(szText->find("<patch_info>FXP-converted</patch_info>\r\n"), std::string::npos);
  EXPECT_EQ(Bridge()->paramValueGet(2), 0.5f);  // converting applies nothing
  EXPECT_TRUE(Bridge()->txpApply(szText));
  EXPECT_EQ(Bridge()->paramValueGet(2), 0.25f);
  EXPECT_EQ(Bridge()->paramValueGet(37), 2.0f / 3.0f);
}

TEST_P(EditorInstance, ClosingTheInstanceReleasesTheBridge) {
  // A weak pointer watches the bridge without prolonging its life; a shared one would make the
  // last check fail.
  const std::weak_ptr<CPlugin> wpBridge = Bridge();
  EXPECT_FALSE(wpBridge.expired());
  instance->Close();
  // The record went with the instance, so the fixture's copy of the pointer is dropped as well.
  effect = nullptr;
  EXPECT_TRUE(wpBridge.expired());
}

// The names end up in test names, where GoogleTest accepts letters, digits and underscores and
// requires each to be unique.
const SEditorDriver k_aDrivers[] = {
    {"BuiltIn", [] { return std::make_unique<CBuiltInInstance>(); }},
    {"Module", [] { return std::make_unique<CModuleInstance>(); }},
};

INSTANTIATE_TEST_SUITE_P(Drivers, EditorInstance, ::testing::ValuesIn(k_aDrivers),
                         [](const ::testing::TestParamInfo<SEditorDriver>& a_rInfo) { return a_rInfo.param.szName; });

}  // namespace
