// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mavix {
class CPluginDSP;
}

namespace Mavix::Jack {

// The JACK client around the core: two audio inputs and two outputs, the
// core processing every period in the server's real-time thread, the
// server's rate and buffer size handed to the core as a host hands its own.
// What the server reports (xruns, its shutdown) is counted or flagged for
// the main thread, which a write to the wake descriptor rouses.
class CJackClient {
 public:
  // The library's own messages reach stderr only when asked for; the
  // program says what went wrong in its own words.
  static void LibraryMessagesShow(bool a_bShow);
  // Null, and an error text, when there is no server to connect to.
  static std::unique_ptr<CJackClient> Open(const std::string& a_rszName, CPluginDSP& a_rDSP, int a_nWakeFd,
                                           std::string& a_rszError);
  // Not once the server has gone (see the program's end).
  ~CJackClient();
  CJackClient(const CJackClient&) = delete;
  CJackClient& operator=(const CJackClient&) = delete;

  std::string Activate();
  // The inputs from these two sources, the outputs to these two
  // destinations (either list may be empty); an error text naming a port
  // that does not exist or goes the wrong way.
  std::string Connect(const std::vector<std::string>& a_rvszIn, const std::vector<std::string>& a_rvszOut);
  // The first two physical capture and playback ports; an error text when there are none.
  std::string ConnectPhysical();

  std::string Name() const;
  uint32_t SampleRate() const { return _nRate.load(std::memory_order_relaxed); }
  uint32_t BufferSize() const { return _nBufferSize.load(std::memory_order_relaxed); }
  uint32_t Xruns() const { return _nXruns.load(std::memory_order_relaxed); }
  bool ServerGone() const { return _bServerGone.load(); }
  const std::string& ServerGoneReason() const { return _szGoneReason; }

 private:
  CJackClient(jack_client_t* a_pClient, CPluginDSP& a_rDSP, int a_nWakeFd);
  static int _Process(jack_nframes_t a_nFrames, void* a_pArg);
  static int _BufferSize(jack_nframes_t a_nFrames, void* a_pArg);
  static int _SampleRate(jack_nframes_t a_nRate, void* a_pArg);
  static int _Xrun(void* a_pArg);
  static void _Shutdown(jack_status_t a_nCode, const char* a_szReason, void* a_pArg);
  std::string _ConnectOne(const std::string& a_rszSource, const std::string& a_rszDestination);

  jack_client_t* _pClient;
  CPluginDSP& _rDSP;
  int _nWakeFd;
  jack_port_t* _apIn[2] = {};
  jack_port_t* _apOut[2] = {};
  std::atomic<uint32_t> _nRate{0};
  std::atomic<uint32_t> _nBufferSize{0};
  std::atomic<uint32_t> _nXruns{0};
  std::atomic<bool> _bServerGone{false};
  std::string _szGoneReason;  // written before _bServerGone is set
  bool _bActive = false;
  int _nReservedFrames = 0;
  // The meters are taken every 120 ms of audio, as the LV2 edition takes them.
  uint32_t _nIndicationPeriod = 0;
  uint32_t _nFramesSinceIndication = 0;
};

}  // namespace Mavix::Jack
