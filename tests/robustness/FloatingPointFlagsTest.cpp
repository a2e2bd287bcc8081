// SPDX-License-Identifier: GPL-3.0-or-later
// The floating-point control state belongs to the host: whatever the plug-in
// sets for itself (flush-to-zero, rounding), the host must find its own
// settings again after every call through the record.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "Signals.h"
#include "HostIndices.h"

namespace HostIndex = MavixTest::HostIndex;

using MavixTest::CPluginHost;

namespace {

// The exception status bits (0..5) are sticky results of arithmetic, not
// settings, and are left out of the comparison.
constexpr unsigned k_nControlMask = ~0x3Fu;

// One floating-point mode a host might run in; the parameterised test runs once per entry.
struct SHostMode {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from entry to entry.
  const char* szName;
  unsigned nCsr;
};

// Each value is the default 0x1F80, all exceptions masked and round to nearest, plus mode bits:
// 0x8000 flushes denormal results, 0x0040 reads denormal inputs as zero, and 0x6000 holds the
// rounding mode. So 0x9FC0 is 0x1F80 + 0x8000 + 0x0040, and 0x5F80 is 0x1F80 + 0x4000, round up.
constexpr SHostMode k_aModes[] = {
    {"Default", 0x1F80},          {"FlushToZero", 0x9F80},     {"FlushToZeroAndDenormalsAreZero", 0x9FC0},
    {"DenormalsAreZero", 0x1FC0}, {"RoundTowardZero", 0x7F80}, {"RoundUp", 0x5F80},
    {"RoundDown", 0x3F80},
};

// Reads the x87 control word, which is separate from the MXCSR that governs SSE arithmetic. The
// asm has no inputs, so without volatile the compiler could reuse an earlier reading and miss a
// change.
uint16_t X87Control() {
  uint16_t n;
  __asm__ volatile("fnstcw %0" : "=m"(n));
  return n;
}

void X87ControlSet(uint16_t a_n) { __asm__ volatile("fldcw %0" : : "m"(a_n)); }

// Puts the host's state in place for the test and the default back after it.
class CHostFloatState {
 public:
  // The initialisers save the thread's current state before the body overwrites it.
  CHostFloatState(unsigned a_nCsr, uint16_t a_nX87) : _nCsr(_mm_getcsr()), _nX87(X87Control()) {
    _mm_setcsr(a_nCsr);
    X87ControlSet(a_nX87);
  }
  // Runs on an early return from a failed ASSERT too, so one mode never carries over into the next
  // test.
  ~CHostFloatState() {
    _mm_setcsr(_nCsr);
    X87ControlSet(_nX87);
  }

 private:
  unsigned _nCsr;
  uint16_t _nX87;
};

class FloatingPointFlags : public testing::TestWithParam<SHostMode> {};

}  // namespace

TEST_P(FloatingPointFlags, EveryCallLeavesTheHostsStateAsItWas) {
  CPluginHost host;
  // The x87 unit too: round toward zero, 53-bit precision, exceptions masked.
  const uint16_t nX87 = 0x0E7F;
  // Declared after the host object and so destroyed before it: the saved state is back by the time
  // the host's destructor runs.
  CHostFloatState state(GetParam().nCsr, nX87);
  const unsigned nCsr = GetParam().nCsr & k_nControlMask;
  // Uses EXPECT, not ASSERT, so one offending call doesn't hide those after it.
  auto expectUnchanged = [&](const std::string& a_szCall) {
    EXPECT_EQ(_mm_getcsr() & k_nControlMask, nCsr) << "MXCSR after " << a_szCall;
    EXPECT_EQ(X87Control(), nX87) << "x87 control word after " << a_szCall;
    // Report each call once, then start from the host's state again.
    _mm_setcsr(GetParam().nCsr);
    X87ControlSet(nX87);
  };

  AEffect* e = host.Create();
  ASSERT_NE(e, nullptr);
  expectUnchanged("VSTPluginMain");

  // 1.0e-39f lies below the smallest normal float, about 1.18e-38, so this block is all denormals.
  std::vector<float> l(512), r(512), tiny(512, 1.0e-39f);
  MavixTest::CSine sine(440.0, 48000.0, 0.5);
  std::vector<char> text(64);
  void* pChunk = nullptr;
  VstIntPtr cbChunk = 0;
  ERect* pRect = nullptr;
  // The order matters: the lambdas share the locals above by reference, and "set chunk" needs the
  // pointer and size that "get chunk" stored.
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"open", [&] { host.Dispatch(e, effOpen); }},
      {"set sample rate", [&] { host.Dispatch(e, effSetSampleRate, 0, 0, nullptr, 48000.0f); }},
      {"set block size", [&] { host.Dispatch(e, effSetBlockSize, 0, 512); }},
      {"resume", [&] { host.Dispatch(e, effMainsChanged, 0, 1); }},
      {"start process", [&] { host.Dispatch(e, effStartProcess); }},
      {"set parameter", [&] { e->setParameter(e, HostIndex::BAND_1000_HZ, 1.0f); }},
      {"set oversampling", [&] { e->setParameter(e, HostIndex::OVERSAMPLING, 1.0f); }},
      {"set high quality", [&] { e->setParameter(e, HostIndex::HIGH_QUALITY, 1.0f); }},
      {"set low cut", [&] { e->setParameter(e, HostIndex::LOW_CUT, 1.0f); }},
      {"get parameter", [&] { (void)e->getParameter(e, HostIndex::BAND_1000_HZ); }},
      {"process", [&] { sine.Fill(l); sine.Fill(r); host.Process(e, l, r); }},
      {"process denormals", [&] { l = tiny; r = tiny; host.Process(e, l, r); }},
      {"process silence", [&] { std::fill(l.begin(), l.end(), 0.0f); r = l; host.Process(e, l, r); }},
      {"process past the announced size", [&] { std::vector<float> a(2048, 0.1f), b(2048, -0.1f); host.Process(e, a, b); }},
      {"parameter display", [&] { host.Dispatch(e, effGetParamDisplay, HostIndex::BAND_1000_HZ, 0, text.data()); }},
      {"parameter name", [&] { host.Dispatch(e, effGetParamName, HostIndex::Band(3), 0, text.data()); }},
      {"parameter label", [&] { host.Dispatch(e, effGetParamLabel, HostIndex::Band(3), 0, text.data()); }},
      {"get chunk", [&] { cbChunk = host.Dispatch(e, effGetChunk, 0, 0, &pChunk); }},
      {"set chunk", [&] {
         // The state goes back from a buffer of the host's own, not through the pointer the
         // plug-in handed out.
         std::vector<char> copy(static_cast<char*>(pChunk), static_cast<char*>(pChunk) + cbChunk);
         host.Dispatch(e, effSetChunk, 0, cbChunk, copy.data());
       }},
      {"set chunk of garbage", [&] { std::vector<char> junk(300, 'x'); host.Dispatch(e, effSetChunk, 1, 300, junk.data()); }},
      {"editor rectangle", [&] { host.Dispatch(e, effEditGetRect, 0, 0, &pRect); }},
      {"editor idle", [&] { host.Dispatch(e, effEditIdle); }},
      {"change sample rate", [&] { host.Dispatch(e, effSetSampleRate, 0, 0, nullptr, 96000.0f); }},
      {"process after the rate change", [&] { sine.Fill(l); sine.Fill(r); host.Process(e, l, r); }},
      {"suspend", [&] { host.Dispatch(e, effMainsChanged, 0, 0); }},
      {"stop process", [&] { host.Dispatch(e, effStopProcess); }},
  };
  for (const auto& [szName, call] : calls) {
    call();
    expectUnchanged(szName);
  }
  // The host's mode is still in force here, so closing is held to the same rule as the calls in
  // the table.
  host.Close(e);
  expectUnchanged("close");
}

INSTANTIATE_TEST_SUITE_P(HostModes, FloatingPointFlags, testing::ValuesIn(k_aModes),
                         [](const testing::TestParamInfo<SHostMode>& a_rInfo) { return std::string(a_rInfo.param.szName); });
