// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A session manager of the tests' own: OSC over UDP on 127.0.0.1 only (a
// socket of its own, liblo to read and write the messages). It keeps what
// the one client sends and answers from the client's address.

#include <netinet/in.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace MavixTest {

struct SOscMessage {
  std::string szPath;
  std::string szTypes;
  std::vector<std::string> vszArgs;  // numbers in decimal
};

class CSessionManager {
 public:
  CSessionManager();
  ~CSessionManager();
  CSessionManager(const CSessionManager&) = delete;
  CSessionManager& operator=(const CSessionManager&) = delete;
  bool Ready() const { return _nSocket >= 0; }
  std::string Url() const;
  // The first message to a_rszPath (with a_rszFirstArg first, when given)
  // that no earlier call took; nothing when none comes in time.
  std::optional<SOscMessage> Await(const std::string& a_rszPath, const std::string& a_rszFirstArg = {},
                                   std::chrono::milliseconds a_timeout = std::chrono::seconds(15));
  // Everything received so far.
  const std::vector<SOscMessage>& Received() const { return _vReceived; }
  // Welcomes the client that announced itself and has it open the session
  // files at a_rszPath as a_rszClientId; the message of its reply, or nothing.
  std::optional<std::string> Open(const std::string& a_rszPath, const std::string& a_rszClientId);
  // Sends to the client; a_rszTypes of 's' and 'i' only. A stranger sends
  // from a socket of its own on another port, as anyone on the machine could.
  bool Send(const std::string& a_rszPath, const std::string& a_rszTypes, const std::vector<std::string>& a_rvszArgs,
            bool a_bAsStranger = false);

 private:
  void _Read(std::chrono::milliseconds a_timeout);

  int _nSocket = -1;
  int _nPort = 0;
  sockaddr_in _client{};
  bool _bClientKnown = false;
  std::vector<SOscMessage> _vReceived;
  std::vector<bool> _vbTaken;
};

}  // namespace MavixTest
