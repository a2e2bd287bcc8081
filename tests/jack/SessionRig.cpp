// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionRig.h"

#include <arpa/inet.h>
#include <lo/lo.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace MavixTest {

// Binds a UDP socket to a loopback port the kernel picks, and trades OSC messages with the client
// under test through it. Await drives all reading: it scans the stored messages and calls _Read
// for one more datagram at a time until one matches or time runs out. _Read also notes the
// sender's address, which Send needs, so a message must have been awaited before Send or Open can
// succeed.
CSessionManager::CSessionManager() {
  _nSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (_nSocket < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nLength = sizeof address;
  if (bind(_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(_nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) {
    close(_nSocket);
    _nSocket = -1;
    return;
  }
  // Set only once the bind has held, so Url names a usable port only while Ready is true.
  _nPort = ntohs(address.sin_port);
}

CSessionManager::~CSessionManager() {
  if (_nSocket >= 0) close(_nSocket);
}

std::string CSessionManager::Url() const { return "osc.udp://127.0.0.1:" + std::to_string(_nPort) + "/"; }

void CSessionManager::_Read(std::chrono::milliseconds a_timeout) {
  pollfd fd{_nSocket, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(a_timeout.count())) <= 0) return;
  char ach[65536];
  sockaddr_in from{};
  socklen_t nFrom = sizeof from;
  const ssize_t nRead = recvfrom(_nSocket, ach, sizeof ach, 0, reinterpret_cast<sockaddr*>(&from), &nFrom);
  if (nRead <= 0) return;
  // The latest sender becomes the target of Send, even when its bytes turn out not to parse.
  _client = from;
  _bClientKnown = true;
  const char* szPath = lo_get_path(ach, nRead);
  int nResult = 0;
  lo_message message = lo_message_deserialise(ach, static_cast<size_t>(nRead), &nResult);
  if (!szPath || !message) return;
  // The path points into ach and the arguments into the message, so both are copied into strings
  // before either goes.
  SOscMessage received{szPath, lo_message_get_types(message), {}};
  lo_arg** ppArgs = lo_message_get_argv(message);
  for (size_t i = 0; i < received.szTypes.size(); ++i) {
    const char chType = received.szTypes[i];
    // Read where they lie: liblo does not align them as an lo_arg.
    if (chType == 's') {
      received.vszArgs.emplace_back(reinterpret_cast<const char*>(ppArgs[i]));
    } else if (chType == 'i') {
      int32_t n = 0;
      std::memcpy(&n, ppArgs[i], sizeof n);
      received.vszArgs.push_back(std::to_string(n));
    } else received.vszArgs.push_back(std::string("?") + chType);
  }
  lo_message_free(message);
  _vReceived.push_back(received);
  // Kept in step with _vReceived: index i in both is the same message.
  _vbTaken.push_back(false);
}

std::optional<SOscMessage> CSessionManager::Await(const std::string& a_rszPath, const std::string& a_rszFirstArg,
                                                  std::chrono::milliseconds a_timeout) {
  const auto end = std::chrono::steady_clock::now() + a_timeout;
  // The index outlives each read, as messages are only ever appended and those before it have
  // already been turned down by this call.
  for (size_t i = 0;;) {
    for (; i < _vReceived.size(); ++i) {
      const SOscMessage& rMessage = _vReceived[i];
      if (_vbTaken[i] || rMessage.szPath != a_rszPath) continue;
      if (!a_rszFirstArg.empty() && (rMessage.vszArgs.empty() || rMessage.vszArgs[0] != a_rszFirstArg)) continue;
      // Marked rather than erased, so Received still shows it while a second Await for the same
      // path moves on to the next one.
      _vbTaken[i] = true;
      return rMessage;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return std::nullopt;
    // The cast rounds down: with 0.4 ms left it gives 0, and poll would return at once and spin,
    // so 1 ms is added.
    _Read(std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + std::chrono::milliseconds(1));
  }
}

std::optional<std::string> CSessionManager::Open(const std::string& a_rszPath, const std::string& a_rszClientId) {
  if (!Send("/reply", "ssss", {"/nsm/server/announce", "Welcome", "Test session", ":server-control:"}) ||
      !Send("/nsm/client/open", "sss", {a_rszPath, "Mavix Graviq", a_rszClientId}))
    return std::nullopt;
  // The reply's first argument is the path it answers, its second the message; other replies stay
  // untaken for later calls.
  const std::optional<SOscMessage> oReply = Await("/reply", "/nsm/client/open");
  if (!oReply || oReply->vszArgs.size() != 2) return std::nullopt;
  return oReply->vszArgs[1];
}

bool CSessionManager::Send(const std::string& a_rszPath, const std::string& a_rszTypes,
                           const std::vector<std::string>& a_rvszArgs, bool a_bAsStranger) {
  if (!_bClientKnown || a_rszTypes.size() != a_rvszArgs.size()) return false;
  lo_message message = lo_message_new();
  for (size_t i = 0; i < a_rszTypes.size(); ++i) {
    if (a_rszTypes[i] == 'i') lo_message_add_int32(message, std::atoi(a_rvszArgs[i].c_str()));
    else lo_message_add_string(message, a_rvszArgs[i].c_str());
  }
  size_t nSize = 0;
  void* pData = lo_message_serialise(message, a_rszPath.c_str(), nullptr, &nSize);
  // Never bound, so the kernel gives it another port when it sends, and the client sees a
  // different source address.
  const int nSocket = a_bAsStranger ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) : _nSocket;
  const ssize_t nSent = pData && nSocket >= 0 ? sendto(nSocket, pData, nSize, 0,
                                                       reinterpret_cast<const sockaddr*>(&_client), sizeof _client)
                                              : -1;
  if (a_bAsStranger && nSocket >= 0) close(nSocket);
  std::free(pData);
  lo_message_free(message);
  return nSent == static_cast<ssize_t>(nSize);
}

}  // namespace MavixTest
