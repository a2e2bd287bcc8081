// SPDX-License-Identifier: GPL-3.0-or-later
// A bridge that was never given an instance: everything that needs one is
// declined, while FXP conversion works all the same.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "PatchFixtures.h"
#include "editor/Plugin.h"

namespace {

// The bridge is default-constructed, so DSP() is null and each setter or request below has to end
// quietly, with a neutral result where it returns one.
TEST(BridgeWithoutInstance, DeclinesWhatNeedsAnInstance) {
  CPlugin bridge;
  EXPECT_EQ(bridge.DSP(), nullptr);
  bridge.paramValueSet(2, 0.75f);
  // The 0.75 just set is not remembered by the bridge; without an instance a read gives 0.0 for an
  // ordinary tag as well as for the indicator tag -3.
  EXPECT_EQ(bridge.paramValueGet(2), 0.0f);
  EXPECT_EQ(bridge.paramValueGet(-3), 0.0f);
  bridge.setHostEditorSize(800, 400);
  bridge.updateIndication();
  EXPECT_EQ(bridge.txpExport(true), std::nullopt);
  EXPECT_EQ(bridge.txpExport(false), std::nullopt);
  // This text carries the plug-in ID that an instance accepts, so the refusal comes from the
  // absent instance and not from the content.
  EXPECT_FALSE(bridge.txpApply(Mavix::StrA("<plugin_id>1298610040</plugin_id>\r\n")));
  EXPECT_FALSE(bridge.txpApply(std::nullopt));
  EXPECT_EQ(bridge.ProcessingRate(), Mavix::SProcessingRate{});
  EXPECT_EQ(bridge.AnalyserTap(), nullptr);
}

// The gesture state is one flag, neither a counter nor kept per tag: after two begins for tags 2
// and -3, a single end for tag 7 clears it, and a second end leaves it cleared.
TEST(BridgeWithoutInstance, GestureFlagFollowsBeginAndEndUnpaired) {
  CPlugin bridge;
  EXPECT_FALSE(bridge.Debug_AutomationBegan());
  bridge.paramAutomationBegin(2);
  EXPECT_TRUE(bridge.Debug_AutomationBegan());
  bridge.paramAutomationBegin(-3);
  EXPECT_TRUE(bridge.Debug_AutomationBegan());
  bridge.paramAutomationEnd(7);
  EXPECT_FALSE(bridge.Debug_AutomationBegan());
  bridge.paramAutomationEnd(7);
  EXPECT_FALSE(bridge.Debug_AutomationBegan());
}

// Both optionals matter: no name differs from an empty name on the way in, and no text differs
// from an empty text on the way out.
struct SConversion {
  const char* szName;
  std::vector<uint8_t> vFxp;
  std::optional<Mavix::StrA> szPatchName;
  std::optional<Mavix::StrA> szExpected;
};

TEST(BridgeWithoutInstance, ConvertsFxpPresets) {
  // Record values are raw, not normalised: tag 37 holds 2.0 and is printed as 2.000.
  const std::vector<uint8_t> vOurs = MavixTest::Fxp(MavixTest::kOwnID, MavixTest::Record({{2, 0.25f}, {37, 2.0f}}));
  const Mavix::StrA szHeader =
      "<patch_format>textual</patch_format>\r\n"
      "<patch_version>1</patch_version>\r\n"
      "<app_title>Mavix Graviq</app_title>\r\n"
      "<app_version>1.0.0.0</app_version>\r\n";
  const Mavix::StrA szParams =
      "<patch_info>FXP-converted</patch_info>\r\n"
      "<param tag=\"2\" >0.250</param>\r\n"
      "<param tag=\"37\" >2.000</param>\r\n";
  // The bytes C0 AF are an overlong form that UTF-8 forbids, which yields no text at all, whereas
  // 59 bytes, one short of the 60-byte header, yield an empty one.
  const SConversion aCases[] = {
      {"our preset", vOurs, Mavix::StrA("Bright Mix"),
       szHeader + "<plugin_id>1298610040</plugin_id>\r\n<patch_name>Bright Mix</patch_name>\r\n" + szParams},
      {"another plug-in's preset keeps its ID", MavixTest::Fxp(1, MavixTest::Record({{2, 0.25f}, {37, 2.0f}})),
       Mavix::StrA("Other"), szHeader + "<plugin_id>1</plugin_id>\r\n<patch_name>Other</patch_name>\r\n" + szParams},
      {"UTF-8 name", vOurs, Mavix::StrA("S\xC3\xBC\xC3\x9F"),
       szHeader + "<plugin_id>1298610040</plugin_id>\r\n<patch_name>S\xC3\xBC\xC3\x9F</patch_name>\r\n" + szParams},
      {"no name: empty text", vOurs, std::nullopt, Mavix::StrA()},
      {"empty name: conversion fails", vOurs, Mavix::StrA(""), Mavix::StrA()},
      {"name not UTF-8: no text", vOurs, Mavix::StrA("\xC0\xAF"), std::nullopt},
      {"too short for the header", std::vector<uint8_t>(59, 0), Mavix::StrA("x"), Mavix::StrA()},
  };
  for (const SConversion& c : aCases) {
    CPlugin bridge;
    EXPECT_EQ(bridge.fxpToTXP(c.vFxp.data(), c.vFxp.size(), c.szPatchName), c.szExpected) << c.szName;
  }
}

TEST(BridgeWithoutInstance, ConversionOfAMissingBlockGivesAnEmptyText) {
  CPlugin bridge;
  EXPECT_EQ(bridge.fxpToTXP(nullptr, 0, Mavix::StrA("x")), Mavix::StrA());
  // A null pointer has to be declined whatever the length says, or 4096 bytes would be read from
  // nowhere.
  EXPECT_EQ(bridge.fxpToTXP(nullptr, 4096, Mavix::StrA("x")), Mavix::StrA());
}

}  // namespace
