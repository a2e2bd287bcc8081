// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser's atom ports through the plug-in's descriptor: frames leave
// only while a UI's request holds, carry the means of the channels around
// the equaliser, fit the buffer the host gives, and never change the audio.

#include <gtest/gtest.h>
#include <lv2/atom/util.h>

#include <cstring>
#include <vector>

#include "LV2TestHost.h"
#include "Signals.h"
#include "lv2/AnalyserProtocol.h"

namespace {

using namespace Mavix::LV2;
using Mavix::SAnalyserFrame;
using MavixTest::AtomBytes;
using MavixTest::CAtomBuffer;

constexpr double k_fRate = 48000.0;
constexpr uint32_t k_nBlock = 512;
const auto k_nHoldFrames = static_cast<uint32_t>(k_fRate * ANALYSER_REQUEST_HOLD_SECONDS);

// The frames the events of a sequence carry, read with LV2's own helpers;
// fails on an event that is not a frames object.
std::vector<SAnalyserFrame> FramesIn(MavixTest::CLV2World& a_rWorld, const LV2_Atom_Sequence* a_pSequence) {
  std::vector<SAnalyserFrame> vFrames;
  LV2_ATOM_SEQUENCE_FOREACH(a_pSequence, pEvent) {
    const auto* pObject = reinterpret_cast<const LV2_Atom_Object*>(&pEvent->body);
    EXPECT_EQ(pObject->atom.type, a_rWorld.Urid(LV2_ATOM__Object));
    EXPECT_EQ(pObject->body.otype, a_rWorld.Urid(ANALYSER_FRAMES_URI));
    const LV2_Atom* pValue = nullptr;
    lv2_atom_object_get(pObject, a_rWorld.Urid(ANALYSER_FRAMES_KEY_URI), &pValue, 0);
    EXPECT_NE(pValue, nullptr);
    if (!pValue) continue;
    EXPECT_EQ(pValue->type, a_rWorld.Urid(LV2_ATOM__Vector));
    const auto* pVector = reinterpret_cast<const LV2_Atom_Vector*>(pValue);
    EXPECT_EQ(pVector->body.child_type, a_rWorld.Urid(LV2_ATOM__Float));
    EXPECT_EQ(pVector->body.child_size, sizeof(float));
    const size_t nFloats = (pVector->atom.size - sizeof pVector->body) / sizeof(float);
    EXPECT_EQ(nFloats % 2, 0u);
    const auto* pfPairs = static_cast<const float*>(LV2_ATOM_CONTENTS_CONST(LV2_Atom_Vector, pVector));
    for (size_t i = 0; i + 1 < nFloats; i += 2) vFrames.push_back({pfPairs[i], pfPairs[i + 1]});
  }
  return vFrames;
}

// One instance with both atom ports connected, a 1 kHz sine on the left and
// 63 Hz on the right, and the 1 kHz band raised so that out differs from in.
class LV2AnalyserPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(instance.Valid());
    instance.Port("band_1000hz") = 6.0f;
    Connect(instance);
  }
  void Connect(MavixTest::CLV2Instance& a_rInstance) { a_rInstance.AnalyserConnect(requests, frames); }
  void Request() { requests.EventsSet(world, {AtomBytes(AnalyserRequest(urids))}); }

  // Runs one block of the signal with the request port as it is (emptied
  // after the run, as a host does); keeps what went in and came out.
  void Run(MavixTest::CLV2Instance& a_rInstance, uint32_t a_nFrames = k_nBlock) {
    for (auto* p : {&vInLeft, &vInRight, &vOutLeft, &vOutRight}) p->resize(a_nFrames);
    sineLeft.Fill(vInLeft);
    sineRight.Fill(vInRight);
    a_rInstance.AudioConnect(vInLeft.data(), vInRight.data(), vOutLeft.data(), vOutRight.data());
    frames.Offer(world);
    lilv_instance_run(a_rInstance.Lilv(), a_nFrames);
    requests.EventsSet(world, {});
  }
  void Run() { Run(instance); }

  // The frames the last run sent, in a sequence that kept to its buffer.
  std::vector<SAnalyserFrame> Sent() {
    EXPECT_EQ(frames.Sequence()->atom.type, urids.atomSequence);
    EXPECT_LE(frames.Sequence()->atom.size + sizeof(LV2_Atom), frames.Size());
    return FramesIn(world, frames.Sequence());
  }

  MavixTest::CLV2World world{4096};
  MavixTest::CLV2Instance instance{world, k_fRate};
  SAnalyserUrids urids{world.Map()};
  CAtomBuffer requests{256};
  CAtomBuffer frames{ANALYSER_FRAMES_MINIMUM_SIZE};
  MavixTest::CSine sineLeft{1000.0, k_fRate, 0.5}, sineRight{63.0, k_fRate, 0.25};
  std::vector<float> vInLeft, vInRight, vOutLeft, vOutRight;
};

TEST_F(LV2AnalyserPorts, WithoutARequestTheOutputIsAnEmptySequence) {
  for (int i = 0; i < 8; ++i) {
    Run();
    EXPECT_EQ(frames.Sequence()->atom.type, urids.atomSequence);
    EXPECT_EQ(frames.Sequence()->atom.size, sizeof(LV2_Atom_Sequence_Body));
  }
}

// Each frame is the mean of the two inputs and of the two outputs, sample
// for sample, in the order of the block.
TEST_F(LV2AnalyserPorts, ARequestSendsEachBlocksMeansOfTheChannels) {
  Request();
  for (uint32_t nFrames : {k_nBlock, 1u, 100u, ANALYSER_BLOCK_FRAMES}) {
    Run(instance, nFrames);
    const std::vector<SAnalyserFrame> vSent = Sent();
    ASSERT_EQ(vSent.size(), nFrames);
    for (uint32_t i = 0; i < nFrames; ++i) {
      ASSERT_EQ(vSent[i].fIn, (vInLeft[i] + vInRight[i]) * 0.5f) << i;
      ASSERT_EQ(vSent[i].fOut, (vOutLeft[i] + vOutRight[i]) * 0.5f) << i;
    }
  }
}

// A request holds for its time of audio, counted from the block it came in;
// a renewal starts the time anew; then the frames stop.
TEST_F(LV2AnalyserPorts, ARequestExpiresAfterItsTimeOfAudioUnlessRenewed) {
  const uint32_t nRenewal = (k_nHoldFrames / 2 / k_nBlock) * k_nBlock;
  Request();
  for (uint32_t nDone = 0; nDone < nRenewal + 2 * k_nHoldFrames; nDone += k_nBlock) {
    if (nDone == nRenewal) Request();
    Run();
    EXPECT_EQ(Sent().size(), nDone < nRenewal + k_nHoldFrames ? k_nBlock : 0u) << "at frame " << nDone;
  }
}

// The frames port as jalv and Ardour leave it unconnected or give it too
// little room: what fits goes, the rest is dropped, nothing past the buffer
// is written (the buffers are allocated to the byte for the sanitizer).
TEST(LV2AnalyserCapacity, FramesFitTheHostsBufferOrAreDropped) {
  struct SCase {
    size_t cbBuffer;
    size_t nExpected;
  };
  const SCase cases[] = {
      {8, 0},
      {sizeof(LV2_Atom_Sequence), 0},
      {FramesSequenceSize(0), 0},
      {FramesSequenceSize(1), 1},
      {FramesSequenceSize(37) + 8, 38},
      {FramesSequenceSize(k_nBlock) - 8, k_nBlock - 1},
      {FramesSequenceSize(k_nBlock), k_nBlock},
  };
  MavixTest::CLV2World world;
  const SAnalyserUrids urids(world.Map());
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.cbBuffer);
    MavixTest::CLV2Instance instance(world, k_fRate);
    ASSERT_TRUE(instance.Valid());
    CAtomBuffer requests(64), frames(c.cbBuffer);
    requests.EventsSet(world, {AtomBytes(AnalyserRequest(urids))});
    instance.AnalyserConnect(requests, frames);
    std::vector<float> vLeft(k_nBlock, 0.25f), vRight(k_nBlock, -0.125f);
    for (int i = 0; i < 3; ++i) {
      frames.Offer(world);
      instance.Process(vLeft, vRight, {static_cast<int>(k_nBlock)});
      const LV2_Atom_Sequence* pSequence = frames.Sequence();
      if (c.cbBuffer < sizeof(LV2_Atom_Sequence)) continue;  // no room for even an empty sequence
      ASSERT_LE(pSequence->atom.size + sizeof(LV2_Atom), c.cbBuffer);
      EXPECT_EQ(FramesIn(world, pSequence).size(), c.nExpected);
    }
  }
}

// The request port takes only whole requests within the host's sequence;
// anything else is passed over or ends the reading, and sends nothing.
TEST_F(LV2AnalyserPorts, MalformedRequestsAreIgnored) {
  const LV2_Atom_Object request = AnalyserRequest(urids);
  LV2_Atom_Object other = request;
  other.body.otype = urids.frames;
  LV2_Atom_Object cut = request;
  cut.atom.size = sizeof(LV2_Atom_Object_Body) - 4;
  LV2_Atom_Object overlong = request;
  overlong.atom.size = 4096;
  const LV2_Atom_Int number{{sizeof(int32_t), world.Urid(LV2_ATOM__Int)}, 1};
  struct SCase {
    const char* szName;
    std::vector<std::vector<std::byte>> vAtoms;
    bool bSends;
  };
  const SCase cases[] = {
      {"another object", {AtomBytes(other)}, false},
      {"a number", {AtomBytes(number)}, false},
      {"an object too short for its type", {AtomBytes(cut)}, false},
      {"an event longer than the sequence", {AtomBytes(overlong), AtomBytes(request)}, false},
      {"a request after other atoms", {AtomBytes(number), AtomBytes(other), AtomBytes(request)}, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.szName);
    MavixTest::CLV2Instance fresh(world, k_fRate);
    ASSERT_TRUE(fresh.Valid());
    Connect(fresh);
    requests.EventsSet(world, c.vAtoms);
    Run(fresh);
    EXPECT_EQ(Sent().empty(), !c.bSends);
  }
  // A request in a buffer that is not a sequence, or a sequence whose size
  // is less than its own header.
  for (const auto& [nType, nSize] : {std::pair{world.Urid(LV2_ATOM__Chunk), 0u}, std::pair{urids.atomSequence, 4u}}) {
    MavixTest::CLV2Instance fresh(world, k_fRate);
    Connect(fresh);
    requests.EventsSet(world, {AtomBytes(request)});
    requests.Sequence()->atom.type = nType;
    if (nSize) requests.Sequence()->atom.size = nSize;
    Run(fresh);
    EXPECT_TRUE(Sent().empty());
  }
}

// The audio is the same bits with the analyser's ports unconnected, connected
// and idle, and sending.
TEST_F(LV2AnalyserPorts, SendingChangesNoAudio) {
  MavixTest::CLV2Instance plain(world, k_fRate);
  ASSERT_TRUE(plain.Valid());
  plain.Port("band_1000hz") = 6.0f;
  for (int nRound = 0; nRound < 3; ++nRound) {
    if (nRound == 1) Request();
    MavixTest::CSine left = sineLeft, right = sineRight;
    Run(instance);
    const std::vector<float> vLeft = vOutLeft, vRight = vOutRight;
    sineLeft = left;
    sineRight = right;
    Run(plain);
    EXPECT_EQ(vOutLeft, vLeft) << "round " << nRound;
    EXPECT_EQ(vOutRight, vRight) << "round " << nRound;
  }
}

}  // namespace
