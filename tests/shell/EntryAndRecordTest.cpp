// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in as a host first meets it: the module's exports, the entry
// point, and the effect record it hands back.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "PluginHost.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

using MavixTest::CPluginHost;

TEST(Module, ExportsTheEntryPointAlone) {
  // The -D option reads the dynamic symbol table and --defined-only drops the imports, leaving
  // what the module itself offers. The quotes keep a path with spaces in one piece.
  const std::string command = std::string("nm -D --defined-only '") + MAVIX_PLUGIN_PATH + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    // Each width in the scan format is one less than its array, leaving room for the terminating
    // NUL. Lines that do not give three fields are skipped.
    char address[64], type[8], name[400];
    if (sscanf(line, "%63s %7s %399s", address, type, name) == 3) symbols.insert(name);
  }
  // pclose hands back the command's exit status, so a failing nm is reported here and not as a
  // missing symbol further down.
  ASSERT_EQ(pclose(pipe), 0);
  // Sanitizer builds add their own interceptor symbols; plain builds export exactly two.
  for (const std::string& name : symbols) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (name.rfind("__", 0) == 0 || name == "_init" || name == "_fini") continue;
    EXPECT_TRUE(name == "VSTPluginMain" || name == "main") << name;
  }
  EXPECT_TRUE(symbols.count("VSTPluginMain"));
  EXPECT_TRUE(symbols.count("main"));
}

TEST(Entry, RefusesAHostThatDoesNotAnswerTheVersionQuery) {
  CPluginHost host;
  // With 0 as the version answer the entry point must give up at once: one call in the record,
  // made with a null effect pointer because there is no instance yet to name.
  host.nVersionAnswer = 0;
  EXPECT_EQ(host.Create(), nullptr);
  const auto calls = host.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].nOpcode, audioMasterVersion);
  EXPECT_EQ(calls[0].pEffect, nullptr);
  EXPECT_FALSE(calls[0].bHasPtr);
}

TEST(Entry, RefusesANullCallback) {
  CPluginHost host;
  // Looks the symbol up and calls it directly, because the test has to choose the callback
  // argument itself.
  auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(host.Symbol("VSTPluginMain"));
  EXPECT_EQ(entry(nullptr), nullptr);
}

TEST(Entry, OldHostsFindTheSameEntryUnderMain) {
  CPluginHost host;
  auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(host.Symbol("main"));
  ASSERT_NE(entry, nullptr);
  AEffect* pEffect = host.Create();  // through VSTPluginMain, for the callback
  ASSERT_NE(pEffect, nullptr);
  EXPECT_EQ(pEffect->uniqueID, 0x4D673778);
}

TEST(Record, ShowsTheEqualiserAfterConstruction) {
  CPluginHost host;
  AEffect* e = host.Create();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->magic, 0x56737450);
  EXPECT_EQ(e->numPrograms, 0);
  // The 32 bands plus input gain, scale, low cut, high quality, oversampling and bypass. A new
  // parameter changes this count and the host order that the parameter tests rely on.
  EXPECT_EQ(e->numParams, 38);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->flags, MavixTest::EQUALISER_FLAGS);
  EXPECT_EQ(e->uniqueID, 0x4D673778);
  EXPECT_EQ(e->version, 1000);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_EQ(e->ioRatio, 1.0f);
  // The host's own fields, as the entry point hands the record over.
  EXPECT_EQ(host.RecordAsCreated().resvd1, 0);
  EXPECT_EQ(host.RecordAsCreated().resvd2, 0);
  EXPECT_NE(e->object, nullptr);
  EXPECT_NE(e->dispatcher, nullptr);
  EXPECT_NE(e->process, nullptr);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->processDoubleReplacing, nullptr);
  EXPECT_NE(e->setParameter, nullptr);
  EXPECT_NE(e->getParameter, nullptr);
}

TEST(Record, EveryCallCreatesAnIndependentInstance) {
  CPluginHost host;
  AEffect* a = host.Create();
  AEffect* b = host.Create();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(a->object, b->object);
  // Changing one instance and reading both shows state shared behind separate records: b must
  // still read its default of 0.5 after a has taken 0.9.
  a->setParameter(a, HostIndex::Band(3), 0.9f);
  EXPECT_FLOAT_EQ(a->getParameter(a, HostIndex::Band(3)), 0.9f);
  EXPECT_FLOAT_EQ(b->getParameter(b, HostIndex::Band(3)), 0.5f);
}

TEST(Record, CloseAnswersOne) {
  CPluginHost host;
  AEffect* e = host.Create();
  ASSERT_NE(e, nullptr);
  // Closing is the last use of the record; the test does not touch e afterwards.
  EXPECT_EQ(host.Dispatch(e, effClose), 1);
}
