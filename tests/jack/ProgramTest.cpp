// SPDX-License-Identifier: GPL-3.0-or-later
// mavix-graviq as a user runs it, under a private JACK server: its audio
// against the VST module's for the same setting and block size, the state
// file across runs, signals, the server going away, the errors of a live
// system and a session manager's client.

#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "JackRig.h"
#include "SessionRig.h"
#include "PluginHost.h"
#include "patch/TXPFormat.h"
#include "patch/TXPReader.h"

namespace fs = std::filesystem;

using namespace MavixTest;

namespace {

constexpr int k_nRate = 48000;
constexpr size_t k_nSignalFrames = 16384;
constexpr size_t k_nSlackFrames = 4 * 1024;  // room for the graph's period of delay
// The parameters glide toward a new setting block by block; in single
// precision the last of them comes to rest after about two seconds. The
// program runs this long before the signal, the module twice as long, so
// both play it at rest.
constexpr uint32_t k_nSettleFrames = 120000;

// A setting far from the defaults: bands up and down on the wide scale, the
// input gain, the low cut and twice oversampling.
std::string SettingText() {
  std::string sz = Mavix::TXP::OwnHeaderLines(false);
  sz += Mavix::TXP::ParamLines([](int a_nTag) -> float {
    switch (a_nTag) {
      case 3: return 0.9f;
      case 10: return 0.2f;
      case 20: return 0.8f;
      case 30: return 0.35f;
      case 34: return 0.6f;
      case 35: return 1.0f;
      case 36: return 1.0f;
      case 37: return 1.0f;
      default: return Mavix::ParamRowOf(a_nTag)->fDefault;
    }
  });
  return sz;
}

std::vector<float> Signal(int a_nChannel) {
  std::vector<float> v(k_nSignalFrames);
  unsigned nSeed = 12345u + static_cast<unsigned>(a_nChannel);
  for (size_t i = 0; i < v.size(); ++i) {
    nSeed = nSeed * 1664525u + 1013904223u;
    const double fNoise = static_cast<double>(static_cast<int>(nSeed >> 9) % 20000 - 10000) / 50000.0;
    v[i] = static_cast<float>(0.3 * std::sin(0.05 * static_cast<double>(i) * (1 + a_nChannel)) + fNoise);
  }
  return v;
}

// The VST module's output for the setting (none: the defaults): prepared at
// the first block size, the setting restored, silence at each size in turn,
// then the signal in blocks of the last.
std::array<std::vector<float>, 2> Reference(const std::string& a_rszSetting, const std::vector<int>& a_rvnBlocks) {
  CPluginHost host;
  AEffect* pEffect = host.Create();
  std::array<std::vector<float>, 2> avOut;
  if (!pEffect) return avOut;
  bool bFirst = true;
  for (const int nBlock : a_rvnBlocks) {
    if (!bFirst) host.Dispatch(pEffect, effMainsChanged, 0, 0);
    host.Prepare(pEffect, static_cast<float>(k_nRate), nBlock);
    if (bFirst && !a_rszSetting.empty()) {
      std::string szChunk = a_rszSetting;
      host.Dispatch(pEffect, effSetChunk, 0, static_cast<VstIntPtr>(szChunk.size()), szChunk.data());
    }
    bFirst = false;
    std::vector<float> vSilenceL(static_cast<size_t>(nBlock)), vSilenceR(static_cast<size_t>(nBlock));
    for (int n = 0; n < static_cast<int>(2 * k_nSettleFrames) / nBlock; ++n) {
      std::fill(vSilenceL.begin(), vSilenceL.end(), 0.0f);
      std::fill(vSilenceR.begin(), vSilenceR.end(), 0.0f);
      host.Process(pEffect, vSilenceL, vSilenceR);
    }
  }
  const size_t nBlock = static_cast<size_t>(a_rvnBlocks.back());
  for (int ch = 0; ch < 2; ++ch) avOut[ch].resize(k_nSignalFrames);
  const std::vector<float> avIn[2] = {Signal(0), Signal(1)};
  for (size_t nDone = 0; nDone < k_nSignalFrames; nDone += nBlock) {
    std::vector<float> vL(avIn[0].begin() + static_cast<long>(nDone), avIn[0].begin() + static_cast<long>(nDone + nBlock));
    std::vector<float> vR(avIn[1].begin() + static_cast<long>(nDone), avIn[1].begin() + static_cast<long>(nDone + nBlock));
    host.Process(pEffect, vL, vR);
    std::copy(vL.begin(), vL.end(), avOut[0].begin() + static_cast<long>(nDone));
    std::copy(vR.begin(), vR.end(), avOut[1].begin() + static_cast<long>(nDone));
  }
  host.Close(pEffect);
  return avOut;
}

// Whether the recording holds the expected output bit for bit, a whole
// number of periods in (the graph may put a period between player and recorder).
testing::AssertionResult RecordingMatches(const CTestClient& a_rClient, const std::array<std::vector<float>, 2>& a_rExpected,
                                          size_t a_nPeriod) {
  for (size_t nOffset = 0; nOffset + k_nSignalFrames <= k_nSignalFrames + k_nSlackFrames; nOffset += a_nPeriod) {
    bool bSame = true;
    for (int ch = 0; ch < 2 && bSame; ++ch)
      bSame = std::memcmp(a_rClient.Recorded(ch).data() + nOffset, a_rExpected[ch].data(),
                          sizeof(float) * k_nSignalFrames) == 0;
    if (bSame) return testing::AssertionSuccess();
  }
  // The closest offset, to tell a wrong setting from a small difference.
  double fClosest = INFINITY;
  size_t nClosest = 0, nFirstDiff = 0;
  for (size_t nOffset = 0; nOffset + k_nSignalFrames <= k_nSignalFrames + k_nSlackFrames; nOffset += a_nPeriod) {
    double fLargest = 0.0;
    size_t nFirst = k_nSignalFrames;
    for (int ch = 0; ch < 2; ++ch)
      for (size_t i = 0; i < k_nSignalFrames; ++i) {
        const double fDiff = std::fabs(static_cast<double>(a_rClient.Recorded(ch)[nOffset + i]) - a_rExpected[ch][i]);
        if (fDiff > 0) nFirst = std::min(nFirst, i);
        fLargest = std::max(fLargest, fDiff);
      }
    if (fLargest < fClosest) {
      fClosest = fLargest;
      nClosest = nOffset;
      nFirstDiff = nFirst;
    }
  }
  return testing::AssertionFailure() << "the recording matches the expected output at no offset; closest at "
                                     << nClosest << " frames, largest difference " << fClosest << " from frame "
                                     << nFirstDiff;
}

class JackProgram : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(_scratch.Path().empty()); }

  void ServerStart(int a_nPeriod) {
    if (!CJackServer::Available()) GTEST_SKIP() << "jackd is missing (Debian package jackd2; scripts/setup.sh installs it)";
    _pServer = std::make_unique<CJackServer>(a_nPeriod, _scratch.Path());
    ASSERT_TRUE(_pServer->Running()) << TextRead(_scratch.Path() + "/jackd.log");
  }

  std::string ServerName() const { return _pServer ? _pServer->Name() : "mavix-test-none-" + std::to_string(getpid()); }

  std::unique_ptr<CProgramRun> Start(std::vector<std::string> a_vszArgs, bool a_bGui = false,
                                     const std::string& a_rszSessionUrl = {}) {
    if (!a_bGui) a_vszArgs.insert(a_vszArgs.begin(), "--no-gui");
    a_vszArgs.insert(a_vszArgs.begin(), {"--verbose", "--name", "mavix"});
    // When the server goes first, the program leaves the library's thread
    // unjoined on purpose (it ends without closing the client).
    const char* szTsan = std::getenv("TSAN_OPTIONS");
    return std::make_unique<CProgramRun>(
        MAVIX_JACK_PROGRAM, a_vszArgs,
        std::map<std::string, std::string>{{"JACK_DEFAULT_SERVER", ServerName()},
                                           {"JACK_NO_START_SERVER", "1"},
                                           {"XDG_CONFIG_HOME", _scratch.Path() + "/config"},
                                           {"HOME", _scratch.Path()},
                                           {"DISPLAY", ""},
                                           {"NSM_URL", a_rszSessionUrl},
                                           {"TSAN_OPTIONS", std::string(szTsan ? szTsan : "") + " report_thread_leaks=0"}},
        _scratch.Path());
  }

  std::string StatePath() const { return _scratch.Path() + "/config/mavix-graviq/last.txp"; }
  std::string Scratch(const std::string& a_rszName) const { return _scratch.Path() + "/" + a_rszName; }

  // Plays the signal through the running program and checks what comes back.
  // Without a setting there is no glide to wait for.
  void ThroughProgramMatches(const std::array<std::vector<float>, 2>& a_rExpected, std::optional<uint32_t> a_nResize = {},
                             bool a_bSettle = true, const std::string& a_rszClient = "mavix") {
    CTestClient client(ServerName());
    ASSERT_TRUE(client.Opened());
    ASSERT_TRUE(client.ConnectProgram(a_rszClient)) << _pProgram->Errors();
    if (a_nResize) {
      ASSERT_TRUE(client.BufferSizeSet(*a_nResize));
      ASSERT_TRUE(PollUntil([&] { return _pProgram->Output().find(" " + std::to_string(*a_nResize) + " frames") !=
                                         std::string::npos; },
                            std::chrono::seconds(10)))
          << _pProgram->Output();
    }
    if (a_bSettle) {
      ASSERT_TRUE(client.FramesWait(k_nSettleFrames));
    }
    ASSERT_TRUE(client.PlayAndRecord(Signal(0), Signal(1), k_nSignalFrames + k_nSlackFrames));
    EXPECT_TRUE(RecordingMatches(client, a_rExpected, 256)) << _pProgram->Errors();
  }

  CScratchFolder _scratch;
  std::unique_ptr<CJackServer> _pServer;
  std::unique_ptr<CProgramRun> _pProgram;
};

struct SBlockCase {
  const char* szName;
  int nServerPeriod;
  std::optional<uint32_t> nChangedPeriod;
};

class JackProgramBlocks : public JackProgram, public testing::WithParamInterface<SBlockCase> {};

}  // namespace

// The state file brings the setting; the audio is the VST module's at the
// server's period, also when the server changes it under the program.
TEST_P(JackProgramBlocks, StateFileSettingSoundsAsTheModuleDoes) {
  const SBlockCase& rCase = GetParam();
  ServerStart(rCase.nServerPeriod);
  TextWrite(StatePath(), SettingText());
  _pProgram = Start({});
  std::vector<int> vnBlocks{rCase.nServerPeriod};
  if (rCase.nChangedPeriod) vnBlocks.push_back(static_cast<int>(*rCase.nChangedPeriod));
  const auto expected = Reference(SettingText(), vnBlocks);
  ASSERT_NE(expected[0], Signal(0)) << "the setting must change the sound";
  ThroughProgramMatches(expected, rCase.nChangedPeriod);
  _pProgram->Signal(SIGTERM);
  EXPECT_EQ(_pProgram->Wait(), 0) << _pProgram->Errors();
}

INSTANTIATE_TEST_SUITE_P(Periods, JackProgramBlocks,
                         testing::Values(SBlockCase{"p256", 256, {}}, SBlockCase{"p1024", 1024, {}},
                                         SBlockCase{"p256to512", 256, 512u}),
                         [](const testing::TestParamInfo<SBlockCase>& a_rInfo) { return a_rInfo.param.szName; });

// Every quitting signal saves the state; the next start restores it.
TEST_F(JackProgram, QuitSignalsSaveTheStateAndTheNextStartRestoresIt) {
  ServerStart(256);
  TextWrite(Scratch("setting.txp"), SettingText());
  for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
    fs::remove(StatePath());
    _pProgram = Start({"--load", Scratch("setting.txp")});
    CTestClient client(ServerName());
    ASSERT_TRUE(client.Opened());
    ASSERT_TRUE(PollUntil([&] { return client.PortExists("mavix:out_right"); }, std::chrono::seconds(15)))
        << _pProgram->Errors();
    _pProgram->Signal(nSignal);
    EXPECT_EQ(_pProgram->Wait(), 0) << nSignal << _pProgram->Errors();
    EXPECT_EQ(TextRead(StatePath()), SettingText()) << nSignal;
    // The next run gets the name only once the server has let go of it.
    ASSERT_TRUE(PollUntil([&] { return !client.PortExists("mavix:out_right"); }, std::chrono::seconds(15)));
  }
  _pProgram = Start({});
  ThroughProgramMatches(Reference(SettingText(), {256}));
  _pProgram->Signal(SIGTERM);
  EXPECT_EQ(_pProgram->Wait(), 0);
  EXPECT_EQ(TextRead(StatePath()), SettingText());
}

// A garbled state is kept aside; the defaults pass the input bit for bit.
TEST_F(JackProgram, GarbledStateIsKeptAsBadAndTheDefaultsRun) {
  ServerStart(256);
  const std::string szGarbled = SettingText().substr(0, 200) + "\n<param tag=\"3\">loud</param>\n";
  TextWrite(StatePath(), szGarbled);
  _pProgram = Start({});
  ThroughProgramMatches({Signal(0), Signal(1)}, {}, false);
  EXPECT_EQ(TextRead(StatePath() + ".bad"), szGarbled);
  EXPECT_NE(_pProgram->Errors().find(".bad"), std::string::npos) << _pProgram->Errors();
  _pProgram->Signal(SIGTERM);
  EXPECT_EQ(_pProgram->Wait(), 0);
  EXPECT_TRUE(Mavix::TXP::PatchRead(TextRead(StatePath()), Mavix::TXP::eStrictness::Strict).bTaken);
  EXPECT_EQ(TextRead(StatePath() + ".bad"), szGarbled);
}

TEST_F(JackProgram, ServerStoppedUnderTheProgramSavesTheStateAndExitsWithOne) {
  ServerStart(256);
  TextWrite(Scratch("setting.txp"), SettingText());
  _pProgram = Start({"--load", Scratch("setting.txp")});
  {
    CTestClient client(ServerName());
    ASSERT_TRUE(PollUntil([&] { return client.PortExists("mavix:out_right"); }, std::chrono::seconds(15)))
        << _pProgram->Errors();
  }
  // A server that dies of our closed socket leaves its registration behind for good.
  EXPECT_EQ(_pServer->Stop(), 0);
  EXPECT_EQ(_pProgram->Wait(), 1);
  EXPECT_NE(_pProgram->Errors().find("shut down"), std::string::npos) << _pProgram->Errors();
  EXPECT_EQ(TextRead(StatePath()), SettingText());
}

// What a user is told, by the cause: a live system's errors end the program
// with status 1 and a message saying what to do.
TEST_F(JackProgram, ClearErrors) {
  struct SCase {
    const char* szWhat;
    bool bServer;
    std::vector<std::string> vszArgs;
    bool bGui;
    std::vector<std::string> vszSaid;
  };
  const SCase aCases[] = {
      {"no server", false, {}, false, {"no", "jackd", "pw-jack mavix-graviq"}},
      {"wrong input port", true, {"--in", "nosuch:port,system:capture_2"}, false, {"nosuch:port", "jack_lsp"}},
      {"input port of the wrong way", true, {"--in", "system:playback_1,system:capture_2"}, false, {"system:playback_1"}},
      {"wrong output port", true, {"--out", "system:playback_1,nosuch:out"}, false, {"nosuch:out"}},
      {"no display", false, {}, true, {"--no-gui"}},
  };
  // The case without a server comes first, before one is started.
  for (const SCase& rCase : aCases) {
    if (rCase.bServer && !_pServer) ServerStart(256);
    _pProgram = Start(rCase.vszArgs, rCase.bGui);
    EXPECT_EQ(_pProgram->Wait(), 1) << rCase.szWhat;
    for (const std::string& rsz : rCase.vszSaid)
      EXPECT_NE(_pProgram->Errors().find(rsz), std::string::npos) << rCase.szWhat << ": " << _pProgram->Errors();
  }
}

TEST_F(JackProgram, MisuseExitsWithTwo) {
  for (const std::vector<std::string>& rvszArgs :
       {std::vector<std::string>{"--in", "only-one"}, {"--bogus"}, {"--connect", "--out", "a:b,c:d"}, {"--name"}}) {
    _pProgram = Start(rvszArgs);
    EXPECT_EQ(_pProgram->Wait(), 2) << rvszArgs[0];
    EXPECT_NE(_pProgram->Errors().find("--help"), std::string::npos);
  }
}

namespace {

// The program announced to the manager and was told to open a_rszPath as the
// client nTEST; the open's reply message, or nothing (a failure is recorded).
std::optional<std::string> SessionOpen(CSessionManager& a_rManager, const CProgramRun& a_rProgram,
                                       const std::string& a_rszPath) {
  const std::optional<SOscMessage> oAnnounce = a_rManager.Await("/nsm/server/announce");
  if (!oAnnounce) {
    ADD_FAILURE() << "no announce: " << a_rProgram.Errors();
    return std::nullopt;
  }
  EXPECT_EQ(oAnnounce->szTypes, "sssiii");
  if (oAnnounce->vszArgs.size() == 6) {
    EXPECT_EQ(oAnnounce->vszArgs[0], "Mavix Graviq");
    EXPECT_NE(oAnnounce->vszArgs[1].find(":dirty:"), std::string::npos) << oAnnounce->vszArgs[1];
    EXPECT_EQ(oAnnounce->vszArgs[2], "mavix-graviq");
    EXPECT_EQ(oAnnounce->vszArgs[3], "1");
    EXPECT_EQ(oAnnounce->vszArgs[4], "2");
    EXPECT_EQ(oAnnounce->vszArgs[5], std::to_string(a_rProgram.Pid()));
  }
  const std::optional<std::string> oszReply = a_rManager.Open(a_rszPath, "nTEST");
  if (!oszReply) {
    ADD_FAILURE() << "no reply to the open: " << a_rProgram.Errors();
    return std::nullopt;
  }
  EXPECT_TRUE(a_rManager.Await("/nsm/client/is_clean")) << "clean after the open";
  return oszReply;
}

}  // namespace

// Under a session manager the session's file holds the setting and the
// client id names the JACK client; a save writes the file, and the quit
// leaves it to the saves the manager asked for.
TEST_F(JackProgram, SessionOpensSavesAndQuitsWithoutSaving) {
  CSessionManager manager;
  ASSERT_TRUE(manager.Ready());
  ServerStart(256);
  const std::string szPrefix = Scratch("session/Mavix Graviq.nTEST");
  const std::string szFile = szPrefix + ".txp";
  TextWrite(szFile, SettingText());
  // What the session gives wins over the command line's state.
  TextWrite(Scratch("other.txp"), Mavix::TXP::OwnHeaderLines(false));
  _pProgram = Start({"--state", Scratch("other.txp")}, false, manager.Url());
  ASSERT_TRUE(SessionOpen(manager, *_pProgram, szPrefix));
  ThroughProgramMatches(Reference(SettingText(), {256}), {}, true, "nTEST");

  fs::remove(szFile);
  // Only the manager is heard: a save from another socket is ignored.
  ASSERT_TRUE(manager.Send("/nsm/client/save", "", {}, true));
  EXPECT_FALSE(manager.Await("/reply", "/nsm/client/save", std::chrono::milliseconds(500)));
  EXPECT_FALSE(fs::exists(szFile));
  ASSERT_TRUE(manager.Send("/nsm/client/save", "", {}));
  EXPECT_TRUE(manager.Await("/reply", "/nsm/client/save")) << _pProgram->Errors();
  EXPECT_EQ(TextRead(szFile), SettingText());
  // Written by temporary file and rename: nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Scratch("session")), fs::directory_iterator()), 1);

  TextWrite(szFile, "left as it was\n");
  _pProgram->Signal(SIGTERM);
  EXPECT_EQ(_pProgram->Wait(), 0) << _pProgram->Errors();
  EXPECT_EQ(TextRead(szFile), "left as it was\n");
  EXPECT_FALSE(fs::exists(StatePath()));
  EXPECT_EQ(TextRead(Scratch("other.txp")), Mavix::TXP::OwnHeaderLines(false));
  for (const SOscMessage& rMessage : manager.Received())
    EXPECT_NE(rMessage.szPath, "/nsm/client/is_dirty") << "nothing changed the setting";
}

// A garbled session file is kept as .bad, the open says so and the defaults
// run; the next save writes the defaults in its place.
TEST_F(JackProgram, SessionGarbledStateIsKeptAsBadAndTheDefaultsRun) {
  CSessionManager manager;
  ASSERT_TRUE(manager.Ready());
  ServerStart(256);
  const std::string szPrefix = Scratch("session/Mavix Graviq.nTEST");
  TextWrite(szPrefix + ".txp", "<garbled>\n");
  _pProgram = Start({}, false, manager.Url());
  const std::optional<std::string> oszOpened = SessionOpen(manager, *_pProgram, szPrefix);
  ASSERT_TRUE(oszOpened);
  EXPECT_NE(oszOpened->find(".bad"), std::string::npos) << *oszOpened;
  EXPECT_EQ(TextRead(szPrefix + ".txp.bad"), "<garbled>\n");
  ThroughProgramMatches({Signal(0), Signal(1)}, {}, false, "nTEST");
  ASSERT_TRUE(manager.Send("/nsm/client/save", "", {}));
  EXPECT_TRUE(manager.Await("/reply", "/nsm/client/save")) << _pProgram->Errors();
  EXPECT_TRUE(Mavix::TXP::PatchRead(TextRead(szPrefix + ".txp"), Mavix::TXP::eStrictness::Strict).bTaken);
  _pProgram->Signal(SIGTERM);
  EXPECT_EQ(_pProgram->Wait(), 0) << _pProgram->Errors();
}

// A manager that refuses the program, or an NSM_URL that is no address, ends it
// with status 1 and a message; no JACK server is needed to get there.
TEST_F(JackProgram, SessionRefusedOrUnreachableExitsWithOne) {
  CSessionManager manager;
  ASSERT_TRUE(manager.Ready());
  _pProgram = Start({}, false, manager.Url());
  ASSERT_TRUE(manager.Await("/nsm/server/announce")) << _pProgram->Errors();
  ASSERT_TRUE(manager.Send("/error", "sis", {"/nsm/server/announce", "-2", "Incompatible API version"}));
  EXPECT_EQ(_pProgram->Wait(), 1);
  EXPECT_NE(_pProgram->Errors().find("Incompatible API version"), std::string::npos) << _pProgram->Errors();

  _pProgram = Start({}, false, "no address");
  EXPECT_EQ(_pProgram->Wait(), 1);
  EXPECT_NE(_pProgram->Errors().find("NSM_URL"), std::string::npos) << _pProgram->Errors();
}
