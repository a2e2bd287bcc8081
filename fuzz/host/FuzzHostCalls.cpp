// SPDX-License-Identifier: GPL-3.0-or-later
// Reads its input as a sequence of host calls on one plug-in instance, made
// only through the AEffect record as a host makes them: every dispatcher
// opcode with any index, value and option, parameters with any float, blocks
// of any length before and after any announcement, chunks of any bytes,
// editor calls without a display. After every call it checks that the host's
// floating-point control state is as it was, and after every block that
// finite input gave finite output. A closed instance is replaced by a new
// one; the last one is closed at the end, so leaks show up per input.

#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "shell/DeviceDSP.h"

namespace {

// Front-to-back reader; past the end every value reads as zero bytes.
class CInput {
 public:
  CInput(const uint8_t* a_pData, size_t a_cbData) : _p(a_pData), _cb(a_cbData) {}
  bool Empty() const { return _cb == 0; }
  template <typename T>
  T Take() {
    T value{};
    const size_t cb = std::min(sizeof value, _cb);
    std::memcpy(&value, _p, cb);
    _p += cb;
    _cb -= cb;
    return value;
  }
  std::vector<uint8_t> Bytes(size_t a_cbWanted) {
    const size_t cb = std::min(a_cbWanted, _cb);
    std::vector<uint8_t> bytes(_p, _p + cb);
    _p += cb;
    _cb -= cb;
    return bytes;
  }

 private:
  const uint8_t* _p;
  size_t _cb;
};

constexpr float k_fNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float k_fInf = std::numeric_limits<float>::infinity();

// A run stays fast: blocks are bounded, and so is the audio per input.
constexpr int k_nLargestAnnounceable = 4096;
constexpr int k_nFramesPerInput = 1 << 16;
constexpr int k_nCallsPerInput = 512;
// Finite input above this level may overflow legitimately after +24 dB of gain.
constexpr float k_fLoudest = 1.0e6f;

constexpr float k_afParamValues[] = {0.0f, 1.0f, 0.5f, 1.0f / 3, 2.0f / 3, -0.0f, k_fNaN, k_fInf, -k_fInf,
                                     -1.0f, 2.0f, 1.0e30f, -1.0e30f, FLT_MAX, FLT_MIN, 1.0e-45f};
constexpr float k_afRates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f, 8000.0f, 22050.0f, 11025.0f, 1.0f,
                               0.001f, 1.0e-30f, 1.0e-45f, 0.0f, -0.0f, -44100.0f, k_fNaN, k_fInf,
                               -k_fInf, 384000.0f, 1.0e6f, 1.0e9f, 1.0e20f, FLT_MAX, 3.0f, 100.0f};
constexpr int64_t k_anBlockSizes[] = {512, 64, 256, 1024, 4096, 1, 2, 3, 0, -1, -512,
                                      INT32_MIN, INT32_MAX, int64_t{1} << 16, (int64_t{1} << 16) + 1,
                                      int64_t{1} << 20, INT64_MAX, INT64_MIN, int64_t{1} << 32};
// Host control states: default, flush-to-zero, FTZ and DAZ, and the three other
// rounding modes. Exceptions stay masked: hosts run with them masked.
constexpr unsigned k_anHostCsr[] = {0x1F80, 0x9F80, 0x9FC0, 0x7F80, 0x5F80, 0x3F80};
// Exception status bits are sticky results of arithmetic, not settings.
constexpr unsigned k_nCsrControlMask = ~0x3Fu;

constexpr int32_t k_anOpcodes[] = {
    effOpen, effSetProgram, effGetProgram, effSetProgramName, effGetProgramName, effGetParamLabel,
    effGetParamDisplay, effGetParamName, effSetSampleRate, effSetBlockSize, effMainsChanged,
    effEditGetRect, effEditOpen, effEditClose, effEditIdle, effIdentify, effGetChunk, effSetChunk,
    effCanBeAutomated, effString2Parameter, effGetProgramNameIndexed, effGetInputProperties,
    effGetOutputProperties, effGetPlugCategory, effSetBypass, effGetEffectName, effGetVendorString,
    effGetProductString, effGetVendorVersion, effCanDo, effGetTailSize, effGetParameterProperties,
    effGetVstVersion, effEditKeyDown, effEditKeyUp, effSetEditKnobMode, effStartProcess,
    effStopProcess, effClose, 9, 16, 17, 18, 20, 21, 25, 28, 30, 31, 32, 36, 37, 38, 39, 40, 41, 42,
    43, 46, 50, 53, 54, 55, 57, 62, 63, 64, 65, 66, 67, 68, 69, 70, 73, 74, 75, 76, 77, 78};

VstIntPtr _Host(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);

[[noreturn]] void _Fail(const char* a_szWhat) {
  std::fprintf(stderr, "fuzz_host_calls: %s\n", a_szWhat);
  __builtin_trap();
}

unsigned _CsrControl() { return _mm_getcsr() & k_nCsrControlMask; }

uint16_t _X87Control() {
  uint16_t nControl;
  __asm__ volatile("fnstcw %0" : "=m"(nControl));
  return nControl;
}

// Some hosts ask for the value and its text while they handle an automate
// call; the plug-in must take that reentry.
bool s_bReentrantHost = false;

VstIntPtr _Host(AEffect* a_pEffect, VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr, void*, float) {
  if (a_nOpcode == audioMasterVersion) return 2400;
  if (a_nOpcode == audioMasterAutomate && s_bReentrantHost && a_pEffect) {
    (void)a_pEffect->getParameter(a_pEffect, a_nIndex);
    std::vector<char> text(kVstMaxParamStrLen + 1, 0);
    a_pEffect->dispatcher(a_pEffect, effGetParamDisplay, a_nIndex, 0, text.data(), 0.0f);
  }
  return 0;
}

class CSession {
 public:
  explicit CSession(CInput& a_rIn) : _in(a_rIn) {
    const uint8_t nMode = _in.Take<uint8_t>();
    _nHostCsr = k_anHostCsr[nMode % std::size(k_anHostCsr)];
    s_bReentrantHost = (nMode & 0x80) != 0;
    _mm_setcsr(_nHostCsr);
    _nX87 = _X87Control();
    _Create();
  }
  ~CSession() {
    if (_pEffect) _pEffect->dispatcher(_pEffect, effClose, 0, 0, nullptr, 0.0f);
    _mm_setcsr(0x1F80);
  }

  void Run() {
    for (int nCalls = 0; nCalls < k_nCallsPerInput && !_in.Empty() && _pEffect; ++nCalls) {
      switch (_in.Take<uint8_t>() % 8) {
        case 0: _Dispatch(); break;
        case 1: _SetParameter(); break;
        case 2: _GetParameter(); break;
        case 3: _Process(); break;
        case 4: _SampleRate(); break;
        case 5: _BlockSize(); break;
        case 6: _Chunk(); break;
        case 7: _Editor(); break;
      }
      _CheckHostState();
    }
  }

 private:
  void _Create() {
    // The factory alone: the entry point's translation unit also defines the
    // symbol main for old hosts, which would replace the fuzzer's.
    AudioEffect* pInstance = new Mavix::CDeviceDSP(&_Host);
    _pEffect = pInstance->getAeffect();
    _nAnnounced = 0;
    _CheckHostState();
  }

  void _CheckHostState() const {
    if (_CsrControl() != (_nHostCsr & k_nCsrControlMask)) _Fail("the host's MXCSR control bits changed");
    if (_X87Control() != _nX87) _Fail("the host's x87 control word changed");
  }

  VstIntPtr _Call(VstInt32 a_nOpcode, VstInt32 a_nIndex, VstIntPtr a_nValue, void* a_pPtr, float a_fOpt) {
    const VstIntPtr nResult = _pEffect->dispatcher(_pEffect, a_nOpcode, a_nIndex, a_nValue, a_pPtr, a_fOpt);
    if (a_nOpcode == effClose) {
      // The instance is gone; the host goes on with a fresh one.
      _pEffect = nullptr;
      _Create();
    }
    return nResult;
  }

  int _ParamIndex() {
    const uint8_t n = _in.Take<uint8_t>();
    return n >= 0xF0 ? _in.Take<int32_t>() : n % 38;
  }

  float _ParamValue() {
    const uint8_t nKind = _in.Take<uint8_t>();
    const float fRaw = _in.Take<float>();
    if (nKind < std::size(k_afParamValues)) return k_afParamValues[nKind];
    if (nKind < 128) return static_cast<float>(nKind - std::size(k_afParamValues)) / 111.0f;
    return fRaw;
  }

  // Every opcode, with the pointer it defines and a buffer of exactly its
  // documented size, so that a write past it is caught.
  void _Dispatch() {
    const uint8_t nSelect = _in.Take<uint8_t>();
    const int32_t nOpcode = nSelect < std::size(k_anOpcodes) ? k_anOpcodes[nSelect] : _in.Take<int32_t>();
    const int32_t nIndex = _in.Take<int32_t>();
    const int64_t nValue = _in.Take<int64_t>();
    const float fOpt = _in.Take<float>();
    switch (nOpcode) {
      case effSetProgramName:
      case effString2Parameter:
      case effCanDo: {
        std::vector<uint8_t> text = _in.Bytes(_in.Take<uint8_t>());
        text.push_back(0);
        _Call(nOpcode, nIndex, nValue, text.data(), fOpt);
        break;
      }
      case effGetProgramName: _Text(nOpcode, nIndex, nValue, kVstMaxProgNameLen + 1, true); break;
      case effGetProgramNameIndexed: _Text(nOpcode, nIndex, nValue, kVstMaxProgNameLen + 1, false); break;
      case effGetParamLabel:
      case effGetParamDisplay:
      case effGetParamName: _Text(nOpcode, nIndex, nValue, kVstMaxParamStrLen + 1, true); break;
      case effGetEffectName: _Text(nOpcode, nIndex, nValue, kVstMaxEffectNameLen, false); break;
      case effGetVendorString:
      case effGetProductString: _Text(nOpcode, nIndex, nValue, kVstMaxVendorStrLen, false); break;
      case effGetInputProperties:
      case effGetOutputProperties: {
        std::vector<uint8_t> record(sizeof(VstPinProperties), 0);
        _Call(nOpcode, nIndex, nValue, record.data(), fOpt);
        break;
      }
      case effGetParameterProperties: {
        // The parameter-properties record; the plug-in answers 0 and must not touch it.
        std::vector<uint8_t> record(152, 0xA5);
        if (_Call(nOpcode, nIndex, nValue, record.data(), fOpt) == 0 &&
            std::count(record.begin(), record.end(), 0xA5) != 152)
          _Fail("parameter properties written although refused");
        break;
      }
      case effEditGetRect: _EditorRect(); break;
      case effEditOpen: _Call(nOpcode, nIndex, nValue, reinterpret_cast<void*>(nValue), fOpt); break;
      case effGetChunk: _ChunkGet(nIndex); break;
      case effSetChunk: {
        std::vector<uint8_t> bytes = _in.Bytes(_in.Take<uint16_t>() % 4097);
        _Call(effSetChunk, nIndex, static_cast<VstIntPtr>(bytes.size()), bytes.empty() ? nullptr : bytes.data(),
              fOpt);
        break;
      }
      case effSetBlockSize:
        _Call(nOpcode, nIndex, nValue, nullptr, fOpt);
        _nAnnounced = nValue;
        break;
      default: _Call(nOpcode, nIndex, nValue, nullptr, fOpt); break;
    }
  }

  void _Text(int32_t a_nOpcode, int32_t a_nIndex, int64_t a_nValue, size_t a_cbBuffer, bool a_bTerminated) {
    std::vector<char> text(a_cbBuffer, 0);
    _Call(a_nOpcode, a_nIndex, a_nValue, text.data(), 0.0f);
    if (a_bTerminated && std::find(text.begin(), text.end(), '\0') == text.end()) _Fail("text not terminated");
  }

  void _EditorRect() {
    ERect* pRect = nullptr;
    if (_Call(effEditGetRect, 0, 0, &pRect, 0.0f) != 0) {
      if (!pRect) _Fail("editor rectangle missing");
      volatile int16_t nArea = static_cast<int16_t>(pRect->bottom - pRect->top + pRect->right - pRect->left);
      (void)nArea;
    }
  }

  void _SetParameter() {
    const int nIndex = _ParamIndex();
    const float fValue = _ParamValue();
    _pEffect->setParameter(_pEffect, nIndex, fValue);
  }

  void _GetParameter() {
    const int nIndex = _ParamIndex();
    volatile float fValue = _pEffect->getParameter(_pEffect, nIndex);
    (void)fValue;
  }

  void _SampleRate() {
    const uint8_t nSelect = _in.Take<uint8_t>();
    const float fRaw = _in.Take<float>();
    const float fRate = nSelect < std::size(k_afRates) ? k_afRates[nSelect] : fRaw;
    _Call(effSetSampleRate, 0, 0, nullptr, fRate);
  }

  void _BlockSize() {
    const uint8_t nSelect = _in.Take<uint8_t>();
    const int64_t nRaw = _in.Take<int64_t>();
    const int64_t nSize = nSelect < std::size(k_anBlockSizes) ? k_anBlockSizes[nSelect] : nRaw;
    _Call(effSetBlockSize, 0, static_cast<VstIntPtr>(nSize), nullptr, 0.0f);
    _nAnnounced = nSize;
  }

  void _ChunkGet(int32_t a_nIndex) {
    void* pChunk = nullptr;
    const VstIntPtr cbChunk = _Call(effGetChunk, a_nIndex, 0, &pChunk, 0.0f);
    if (cbChunk <= 0 || !pChunk) _Fail("no chunk");
    const uint8_t* pBytes = static_cast<const uint8_t*>(pChunk);
    if (pBytes[cbChunk - 1] != 0) _Fail("chunk without its zero byte");
    _lastChunk.assign(pBytes, pBytes + cbChunk);
  }

  // Chunks as hosts bring them: any bytes, the last saved state, the last
  // state with bytes changed, or a text behind the textual marker.
  void _Chunk() {
    const uint8_t nMode = _in.Take<uint8_t>();
    const int32_t nIndex = _in.Take<uint8_t>() & 1;
    std::vector<uint8_t> bytes;
    switch (nMode % 5) {
      case 0: _ChunkGet(nIndex); return;
      case 1: bytes = _in.Bytes(_in.Take<uint16_t>() % 4097); break;
      case 2: bytes = _lastChunk; break;
      case 3: {
        bytes = _lastChunk;
        for (int n = _in.Take<uint8_t>() % 8; n > 0 && !bytes.empty(); --n) {
          const uint16_t nAt = _in.Take<uint16_t>();
          bytes[nAt % bytes.size()] = _in.Take<uint8_t>();
        }
        break;
      }
      case 4: {
        static const char k_szMarker[] = "<patch_format>textual</patch_format>\r\n";
        bytes.assign(k_szMarker, k_szMarker + sizeof k_szMarker - 1);
        const std::vector<uint8_t> tail = _in.Bytes(_in.Take<uint16_t>() % 4097);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        break;
      }
    }
    // An exact copy, so that a read past the announced size is caught.
    std::vector<uint8_t> copy(bytes);
    _Call(effSetChunk, nIndex, static_cast<VstIntPtr>(copy.size()), copy.empty() ? nullptr : copy.data(), 0.0f);
  }

  void _Editor() {
    switch (_in.Take<uint8_t>() % 4) {
      case 0: {
        // A window id that no display knows; there is no display anyway.
        const uint64_t nWindow = _in.Take<uint64_t>();
        _Call(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(nWindow)), 0.0f);
        break;
      }
      case 1: _Call(effEditIdle, 0, 0, nullptr, 0.0f); break;
      case 2: _Call(effEditClose, 0, 0, nullptr, 0.0f); break;
      case 3: _EditorRect(); break;
    }
  }

  // Blocks of 0 to four times the announced largest block (bounded), in place
  // or into separate buffers that hold garbage, with signals from silence to
  // non-finite samples.
  void _Process() {
    const uint16_t nFramesRaw = _in.Take<uint16_t>();
    const uint8_t nSignal = _in.Take<uint8_t>();
    const uint8_t nFlags = _in.Take<uint8_t>();
    const uint32_t nSeed = _in.Take<uint32_t>();
    float fLevel = _in.Take<float>();
    if (!std::isfinite(fLevel) || std::fabs(fLevel) > k_fLoudest) fLevel = 0.5f;

    const int64_t nAnnounced =
        _nAnnounced > 0 ? std::min<int64_t>(_nAnnounced, k_nLargestAnnounceable) : k_nLargestAnnounceable;
    int nFrames = static_cast<int>(nFramesRaw % (4 * nAnnounced + 1));
    nFrames = std::min(nFrames, k_nFramesPerInput - _nFramesRun);
    if (nFrames < 0) return;
    _nFramesRun += nFrames;

    const size_t nSize = static_cast<size_t>(std::max(nFrames, 1));
    std::vector<float> in[2] = {std::vector<float>(nSize), std::vector<float>(nSize)};
    uint32_t nState = nSeed;
    const auto random = [&nState] {
      nState = nState * 1664525u + 1013904223u;
      return static_cast<float>(static_cast<int32_t>(nState)) / 2147483648.0f;
    };
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < nFrames; ++i) {
        float& s = in[c][static_cast<size_t>(i)];
        switch (nSignal % 8) {
          case 0: s = 0.0f; break;
          case 1: s = fLevel * static_cast<float>(std::sin(0.001 * (nSeed % 3000) * i)); break;
          case 2: s = fLevel * random(); break;
          case 3: s = fLevel; break;
          case 4: s = (i == static_cast<int>(nSeed % nSize)) ? fLevel : 0.0f; break;
          case 5: s = 1.0e-39f * random(); break;
          case 6: s = (i / 32) % 2 ? 1.0f : -1.0f; break;
          case 7: s = random(); break;
        }
      }
    }
    // Non-finite samples at a few places of one or both channels.
    if ((nSignal & 0x08) && nFrames > 0) {
      static constexpr float k_afBad[] = {k_fNaN, k_fInf, -k_fInf, -k_fNaN};
      for (int n = 1 + (nSeed >> 28) % 3; n > 0; --n) {
        const int c = (nFlags & 0x04) ? 1 : (nFlags & 0x08) ? n % 2 : 0;
        in[c][random() < 0 ? 0 : nState % nFrames] = k_afBad[(nState >> 8) % 4];
      }
    }
    bool bFinite = true;
    for (const auto& channel : in)
      for (int i = 0; i < nFrames; ++i) bFinite = bFinite && std::isfinite(channel[static_cast<size_t>(i)]);

    const bool bInPlace = (nFlags & 0x01) != 0;
    std::vector<float> out[2] = {std::vector<float>(nSize, k_fNaN), std::vector<float>(nSize, k_fNaN)};
    float* apIn[2] = {in[0].data(), in[1].data()};
    float* apOut[2] = {bInPlace ? in[0].data() : out[0].data(), bInPlace ? in[1].data() : out[1].data()};
    // Now and then a host hands over a negative count: it must change nothing.
    const bool bNegative = (nFlags & 0x10) != 0 && nFrames > 0;
    _pEffect->processReplacing(_pEffect, apIn, apOut, bNegative ? -nFrames : nFrames);
    if (!bFinite || bNegative) return;
    for (float* p : apOut)
      for (int i = 0; i < nFrames; ++i)
        if (!std::isfinite(p[i])) _Fail("finite input gave non-finite output");
  }

  CInput& _in;
  AEffect* _pEffect = nullptr;
  unsigned _nHostCsr = 0x1F80;
  uint16_t _nX87 = 0;
  int64_t _nAnnounced = 0;
  int _nFramesRun = 0;
  std::vector<uint8_t> _lastChunk;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The editor must survive a host that opens it where no display exists.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  CInput in(a_pData, a_cbData);
  CSession session(in);
  session.Run();
  return 0;
}
