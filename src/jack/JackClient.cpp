// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack/JackClient.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/PluginDSP.h"

namespace Mavix::Jack {

namespace {

// Connects the equaliser core to a JACK server as a stereo client. Open registers two inputs and
// two outputs, installs the callbacks and sets the core's rate and block size; Activate then
// starts the periods, and the Connect methods link the ports to others. From there JACK drives the
// work: _Process runs the core on each period, and the other callbacks track rate, period length,
// xruns and the loss of the server. Values that cross threads are kept in atomics. Most failures
// are returned as texts, where an empty one means success.
constexpr const char* k_aszIn[2] = {"in_left", "in_right"};
constexpr const char* k_aszOut[2] = {"out_left", "out_right"};
// The core's buffers are reserved once for every period a server commonly
// runs, so that a change within them touches nothing the process thread
// reads; the core takes each block's length as it comes, as from a host.
constexpr int k_nReservedFrames = 8192;

// The first two of a null-terminated list JACK hands out (one twice when there is one).
std::vector<std::string> _FirstTwo(const char** a_pszPorts) {
  std::vector<std::string> vsz;
  if (!a_pszPorts) return vsz;
  // The names are copied because the list is freed below. A single port is doubled, so that a mono
  // device serves both channels.
  for (int i = 0; i < 2 && a_pszPorts[i]; ++i) vsz.emplace_back(a_pszPorts[i]);
  jack_free(a_pszPorts);
  if (vsz.size() == 1) vsz.push_back(vsz[0]);
  return vsz;
}

void _MessageDrop(const char*) {}
void _MessageShow(const char* a_szText) { std::fprintf(stderr, "JACK: %s\n", a_szText); }

}  // namespace

void CJackClient::LibraryMessagesShow(bool a_bShow) {
  // These functions belong to the library, not to one client, so the choice holds for the whole
  // process and can be made before Open.
  jack_set_error_function(a_bShow ? _MessageShow : _MessageDrop);
  jack_set_info_function(a_bShow ? _MessageShow : _MessageDrop);
}

std::unique_ptr<CJackClient> CJackClient::Open(const std::string& a_rszName, CPluginDSP& a_rDSP, int a_nWakeFd,
                                               std::string& a_rszError) {
  jack_status_t nStatus{};
  // A live program must not start a server of its own behind the user's back.
  jack_client_t* pClient = jack_client_open(a_rszName.c_str(), JackNoStartServer, &nStatus);
  if (!pClient) {
    if (nStatus & JackInvalidOption || nStatus & JackNameNotUnique)
      a_rszError = "the JACK server refused the client name " + a_rszName;
    else
      a_rszError =
          "cannot connect to a JACK server: none is running.\n"
          "Start one first, for example with \"jackd -d alsa\" or with QjackCtl;\n"
          "on a desktop with PipeWire, PipeWire's JACK works: run \"pw-jack mavix-graviq\".";
    return nullptr;
  }
  // From here on the object owns the client, and an early return closes it along with its ports.
  std::unique_ptr<CJackClient> pJack(new CJackClient(pClient, a_rDSP, a_nWakeFd));
  for (int ch = 0; ch < 2; ++ch) {
    pJack->_apIn[ch] = jack_port_register(pClient, k_aszIn[ch], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    pJack->_apOut[ch] = jack_port_register(pClient, k_aszOut[ch], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!pJack->_apIn[ch] || !pJack->_apOut[ch]) {
      a_rszError = "the JACK server refused to register the ports";
      return nullptr;
    }
  }
  // JACK takes callbacks only while the client is inactive, so they are all set before Activate.
  // They receive the object's address, which stays the same when the unique_ptr is handed on.
  jack_set_process_callback(pClient, _Process, pJack.get());
  jack_set_buffer_size_callback(pClient, _BufferSize, pJack.get());
  jack_set_sample_rate_callback(pClient, _SampleRate, pJack.get());
  jack_set_xrun_callback(pClient, _Xrun, pJack.get());
  jack_on_info_shutdown(pClient, _Shutdown, pJack.get());
  // Before the first period: the callbacks follow what changes later.
  a_rDSP.MaxBlockSizeSet(k_nReservedFrames);
  pJack->_nReservedFrames = k_nReservedFrames;
  // The callbacks are called directly once to set the starting values; _BufferSize compares with
  // _nReservedFrames, which must be set by then.
  _SampleRate(jack_get_sample_rate(pClient), pJack.get());
  _BufferSize(jack_get_buffer_size(pClient), pJack.get());
  return pJack;
}

CJackClient::CJackClient(jack_client_t* a_pClient, CPluginDSP& a_rDSP, int a_nWakeFd)
    : _pClient(a_pClient), _rDSP(a_rDSP), _nWakeFd(a_nWakeFd) {}

CJackClient::~CJackClient() {
  // Deactivating first stops the process callback before the client is closed.
  if (_bActive) jack_deactivate(_pClient);
  jack_client_close(_pClient);
}

std::string CJackClient::Activate() {
  if (jack_activate(_pClient) != 0) return "the JACK server refused to activate the client";
  _bActive = true;
  return {};
}

std::string CJackClient::Name() const { return jack_get_client_name(_pClient); }

std::string CJackClient::_ConnectOne(const std::string& a_rszSource, const std::string& a_rszDestination) {
  const int nResult = jack_connect(_pClient, a_rszSource.c_str(), a_rszDestination.c_str());
  // EEXIST means that the connection is already there, which is the wanted result.
  if (nResult != 0 && nResult != EEXIST) return "cannot connect " + a_rszSource + " to " + a_rszDestination;
  return {};
}

std::string CJackClient::Connect(const std::vector<std::string>& a_rvszIn, const std::vector<std::string>& a_rvszOut) {
  // JACK may have changed the requested name to make it unique, so the full port names are built
  // from the one it granted.
  const std::string szOwn = Name() + ":";
  auto check = [&](const std::string& a_rszPort, unsigned long a_nFlag, const char* a_szWay) -> std::string {
    jack_port_t* pPort = jack_port_by_name(_pClient, a_rszPort.c_str());
    if (!pPort) return "there is no JACK port named " + a_rszPort + " (jack_lsp lists the ports)";
    // Directions are seen from the other port: our input needs a port that is an output, and our
    // output one that is an input.
    if (!(static_cast<unsigned long>(jack_port_flags(pPort)) & a_nFlag))
      return "the JACK port " + a_rszPort + " is not " + a_szWay;
    return {};
  };
  // All names are checked before the first connection, so a mistyped one changes nothing. A
  // refusal by JACK later on leaves the connections already made in place.
  for (const std::string& rsz : a_rvszIn)
    if (std::string szError = check(rsz, JackPortIsOutput, "a source (an output) to take input from"); !szError.empty())
      return szError;
  for (const std::string& rsz : a_rvszOut)
    if (std::string szError = check(rsz, JackPortIsInput, "a destination (an input) to play to"); !szError.empty())
      return szError;
  // Entries pair with channels by position, and those after the second are checked but not
  // connected. A single entry connects the left channel only.
  for (size_t i = 0; i < a_rvszIn.size() && i < 2; ++i)
    if (std::string szError = _ConnectOne(a_rvszIn[i], szOwn + k_aszIn[i]); !szError.empty()) return szError;
  for (size_t i = 0; i < a_rvszOut.size() && i < 2; ++i)
    if (std::string szError = _ConnectOne(szOwn + k_aszOut[i], a_rvszOut[i]); !szError.empty()) return szError;
  return {};
}

std::string CJackClient::ConnectPhysical() {
  // A physical capture port counts as an output, because it delivers sound to clients; playback
  // ports are inputs.
  const std::vector<std::string> vszCapture =
      _FirstTwo(jack_get_ports(_pClient, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput));
  const std::vector<std::string> vszPlayback =
      _FirstTwo(jack_get_ports(_pClient, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput));
  // One missing direction is accepted, and its empty list connects nothing.
  if (vszCapture.empty() && vszPlayback.empty()) return "the JACK server has no physical ports to connect to";
  return Connect(vszCapture, vszPlayback);
}

// Runs on JACK's real-time thread, where blocking or allocating memory could make a period late.
int CJackClient::_Process(jack_nframes_t a_nFrames, void* a_pArg) {
  auto* pThis = static_cast<CJackClient*>(a_pArg);
  float* apfOut[2];
  for (int ch = 0; ch < 2; ++ch) {
    // The buffers must be fetched anew in each period, since JACK may hand out different
    // addresses.
    const auto* pfIn = static_cast<const float*>(jack_port_get_buffer(pThis->_apIn[ch], a_nFrames));
    apfOut[ch] = static_cast<float*>(jack_port_get_buffer(pThis->_apOut[ch], a_nFrames));
    // The core processes in place.
    if (pfIn != apfOut[ch]) std::memmove(apfOut[ch], pfIn, sizeof(float) * a_nFrames);
  }
  pThis->_rDSP.Process(apfOut, 2, static_cast<int>(a_nFrames));
  pThis->_nFramesSinceIndication += a_nFrames;
  // At 48000 Hz the threshold is 5760 frames, so periods of 1024 update at every sixth one, with
  // 6144 counted. The surplus is dropped.
  if (pThis->_nFramesSinceIndication >= pThis->_nIndicationPeriod) {
    pThis->_nFramesSinceIndication = 0;
    pThis->_rDSP.IndicationUpdate();
  }
  return 0;
}

// JACK calls these with no period running, as a host changes its rate and
// block size only while the plug-in is suspended. A period longer than the
// buffers is reserved for then.
int CJackClient::_BufferSize(jack_nframes_t a_nFrames, void* a_pArg) {
  auto* pThis = static_cast<CJackClient*>(a_pArg);
  // The reservation only grows: a period of 4096 keeps the 8192 frames, one of 16384 raises them.
  if (static_cast<int>(a_nFrames) > pThis->_nReservedFrames) {
    pThis->_nReservedFrames = static_cast<int>(a_nFrames);
    pThis->_rDSP.MaxBlockSizeSet(pThis->_nReservedFrames);
  }
  pThis->_nBufferSize.store(a_nFrames, std::memory_order_relaxed);
  return 0;
}

int CJackClient::_SampleRate(jack_nframes_t a_nRate, void* a_pArg) {
  auto* pThis = static_cast<CJackClient*>(a_pArg);
  pThis->_rDSP.SampleRateSet(static_cast<float>(a_nRate));
  // This is 0.12 seconds in frames, for example 5292 at 44100 Hz.
  pThis->_nIndicationPeriod = static_cast<uint32_t>(a_nRate * 0.12);
  pThis->_nRate.store(a_nRate, std::memory_order_relaxed);
  return 0;
}

int CJackClient::_Xrun(void* a_pArg) {
  static_cast<CJackClient*>(a_pArg)->_nXruns.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void CJackClient::_Shutdown(jack_status_t, const char* a_szReason, void* a_pArg) {
  auto* pThis = static_cast<CJackClient*>(a_pArg);
  // The reason is stored before the flag, so a thread that sees the flag set can read the complete
  // text.
  pThis->_szGoneReason = a_szReason ? a_szReason : "";
  pThis->_bServerGone.store(true);
  const char ch = 'j';
  ssize_t nWritten;
  // One byte on the descriptor wakes whoever waits on it; a write interrupted by a signal is
  // repeated, so that the wake-up is not lost.
  do nWritten = write(pThis->_nWakeFd, &ch, 1);
  while (nWritten < 0 && errno == EINTR);
}

}  // namespace Mavix::Jack
