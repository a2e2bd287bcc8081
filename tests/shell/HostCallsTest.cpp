// SPDX-License-Identifier: GPL-3.0-or-later
// The opcodes a host sends and what it hears back, through the record only.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PluginHost.h"

using MavixTest::CPluginHost;

namespace {

class HostCalls : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use effect without
  // checking it. Clearing the calls drops those recorded during creation.
  void SetUp() override {
    effect = host.Create();
    ASSERT_NE(effect, nullptr);
    host.ClearCalls();
  }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return host.Dispatch(effect, opcode, index, value, ptr, opt);
  }
  CPluginHost host;
  AEffect* effect = nullptr;
};

// One row of the table test: the opcode and index to send and the answer expected. Value, pointer
// and opt stay at their defaults of zero and null, so opcodes that need a buffer are tested
// separately.
struct OpcodeAnswer {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr answer;
};

}  // namespace

// Fixes the plain answers, among them some that may surprise: effCanBeAutomated says 1 even for
// the indices -1 and 99, and the numbers 99, 1000 and -5 are answered with 0 like a declined
// request.
TEST_F(HostCalls, AnswersTheOpcodeTable) {
  char canDo[] = "receiveVstMidiEvent";
  const OpcodeAnswer table[] = {
      {effOpen, 0, 0},          {effGetProgram, 0, -1},      {effIdentify, 0, 0x4E764566},
      {effCanBeAutomated, 0, 1}, {effCanBeAutomated, 37, 1}, {effCanBeAutomated, -1, 1},
      {effCanBeAutomated, 99, 1}, {effString2Parameter, 0, 0}, {effGetParameterProperties, 0, 0},
      {effGetPlugCategory, 0, 1}, {effSetBypass, 0, 0},        {effGetVendorVersion, 0, 0},
      {effGetTailSize, 0, 0},    {effGetVstVersion, 0, 2400}, {effEditKeyDown, 0, 0},
      {effEditKeyUp, 0, 0},      {effSetEditKnobMode, 0, 0},  {effStartProcess, 0, 0},
      {effStopProcess, 0, 0},    {effMainsChanged, 0, 0},     {99, 0, 0},
      {1000, 7, 0},              {-5, 0, 0},
  };
  for (const OpcodeAnswer& row : table)
    EXPECT_EQ(Dispatch(row.opcode, row.index), row.answer) << "opcode " << row.opcode;
  // Sent outside the table because the question travels in the pointer. A capability string and a
  // null pointer both get 0.
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, canDo), 0);
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST_F(HostCalls, PinPropertiesAreDeclinedAndTheRecordLeftAlone) {
  VstPinProperties pin;
  // The fill pattern makes a write visible: a 0 answer alone would not show whether the plug-in
  // had touched the host's structure.
  std::memset(&pin, 0x5a, sizeof pin);
  for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties}) {
    EXPECT_EQ(Dispatch(opcode, 0, 0, &pin), 0);
    for (size_t i = 0; i < sizeof pin; ++i)
      ASSERT_EQ(reinterpret_cast<unsigned char*>(&pin)[i], 0x5a);
  }
}

// Each text must fill its whole field and stop there. For the vendor, six letters are followed by
// NULs in bytes 6 to 63, while bytes 64 to 79 keep the 0x7f fill.
TEST_F(HostCalls, NameQueriesFillExactlyTheirFieldWithNulPadding) {
  struct Query {
    VstInt32 opcode;
    const char* text;
    size_t field;
  };
  for (const Query& q : {Query{effGetEffectName, "Mavix Graviq", 32},
                         Query{effGetVendorString, "Orvane", 64},
                         Query{effGetProductString, "Mavix Graviq", 64}}) {
    // The 16 extra bytes are a guard zone behind the field, checked by the second loop below.
    std::vector<char> buffer(q.field + 16, 0x7f);
    EXPECT_EQ(Dispatch(q.opcode, 0, 0, buffer.data()), 1);
    EXPECT_EQ(std::string(buffer.data()), q.text);
    for (size_t i = std::strlen(q.text); i < q.field; ++i) ASSERT_EQ(buffer[i], 0) << i;
    for (size_t i = q.field; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x7f) << i;
    EXPECT_EQ(Dispatch(q.opcode, 0, 0, nullptr), 0);
  }
}

// The record announces no programs, so selecting any index, even 0, must leave the answer at -1.
TEST_F(HostCalls, TheProgramIndexStaysMinusOne) {
  EXPECT_EQ(Dispatch(effGetProgram), -1);
  for (VstIntPtr program : {5, 0, -1, -7, 1})
    Dispatch(effSetProgram, 0, program);
  EXPECT_EQ(Dispatch(effGetProgram), -1);
}

// A name keeps at most 24 characters and is written with one NUL after them. The buffer is
// refilled before each read, so text left from the previous read cannot pass for a fresh answer.
TEST_F(HostCalls, ProgramNamesKeepTwentyFourBytes) {
  char name[40];
  std::memset(name, 0x7f, sizeof name);
  Dispatch(effGetProgramName, 0, 0, name);
  EXPECT_STREQ(name, "");

  char twelve[] = "Vocal bright";
  Dispatch(effSetProgramName, 0, 0, twelve);
  std::memset(name, 0x7f, sizeof name);
  Dispatch(effGetProgramName, 0, 0, name);
  EXPECT_STREQ(name, "Vocal bright");

  // 26 letters and 4 digits: the cut after 24 characters falls behind the x, the NUL lands in byte
  // 24, and byte 25 must still hold the fill.
  char thirty[] = "abcdefghijklmnopqrstuvwxyz0123";
  Dispatch(effSetProgramName, 0, 0, thirty);
  std::memset(name, 0x7f, sizeof name);
  Dispatch(effGetProgramName, 0, 0, name);
  EXPECT_EQ(std::string(name), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(name[24], 0);
  EXPECT_EQ(name[25], 0x7f);  // the host's buffer holds 25 bytes: nothing beyond

  // Null pointers from the host are ignored.
  EXPECT_EQ(Dispatch(effSetProgramName, 0, 0, nullptr), 0);
  EXPECT_EQ(Dispatch(effGetProgramName, 0, 0, nullptr), 0);
}

// The index does not choose among stored names, since there is only the current one; the answer 1
// tells the host that the buffer was filled.
TEST_F(HostCalls, ProgramNameByIndexGivesTheCurrentName) {
  char name[] = "Drums";
  Dispatch(effSetProgramName, 0, 0, name);
  char buffer[32];
  std::memset(buffer, 0x7f, sizeof buffer);
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 0, 0, buffer), 1);
  EXPECT_STREQ(buffer, "Drums");
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);
}

TEST_F(HostCalls, EditorOpcodesReachTheEditorObject) {
  // The plug-in writes a pointer to its own rectangle through the address passed, so the test
  // passes the address of a pointer and does not free what it gets.
  ERect* rect = nullptr;
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_GT(rect->right, 0);
  EXPECT_GT(rect->bottom, 0);
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, nullptr), 0);
  EXPECT_EQ(Dispatch(effEditIdle), 0);
  EXPECT_EQ(Dispatch(effEditClose), 0);  // close without open
}
