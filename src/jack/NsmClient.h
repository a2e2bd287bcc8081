// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lo/lo.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Mavix::Jack {

// The program's side of a session manager (NSM, over OSC): it announces the
// program, then hands the main loop what the manager asks for and sends the
// answers and the dirty flag. The main loop polls its descriptor; it has no
// thread of its own.
class CNsmClient {
 public:
  enum class eRequest { Open, Save };
  struct SRequest {
    eRequest eKind;
    // For Open: where the session keeps this client's files (a prefix to
    // append to), and the client's id, the name its JACK client takes.
    std::string szPath, szDisplayName, szClientId;
  };
  // The protocol's error codes the program replies with.
  static constexpr int k_nErrorGeneral = -1;
  static constexpr int k_nErrorNoSessionOpen = -6;

  // Sends the announce to the manager at a_rszUrl (NSM_URL); null, and an
  // error text, when that is no OSC address or no socket can be made.
  static std::unique_ptr<CNsmClient> Announce(const std::string& a_rszUrl, const std::string& a_rszExecutable,
                                              std::string& a_rszError);
  ~CNsmClient();
  CNsmClient(const CNsmClient&) = delete;
  CNsmClient& operator=(const CNsmClient&) = delete;

  int Fd() const { return lo_server_get_socket_fd(_server); }
  // Reads what has arrived; the oldest request not yet taken.
  std::optional<SRequest> Next();
  // The manager's refusal of the announce, once it came.
  const std::optional<std::string>& Refusal() const { return _oszRefusal; }

  void Reply(eRequest a_eRequest, const std::string& a_rszMessage);
  void Error(eRequest a_eRequest, int a_nCode, const std::string& a_rszMessage);
  // Tells the manager when the flag changes (and the first time).
  void DirtySet(bool a_bDirty);

 private:
  CNsmClient(lo_server a_server, lo_address a_address);
  // Whether a message came from the manager's own address and port.
  bool _FromManager(lo_message a_message) const;
  static int _OnOpen(const char*, const char*, lo_arg** a_ppArgs, int, lo_message, void* a_pThis);
  static int _OnSave(const char*, const char*, lo_arg**, int, lo_message, void* a_pThis);
  static int _OnError(const char*, const char*, lo_arg** a_ppArgs, int, lo_message, void* a_pThis);
  static int _OnOther(const char*, const char*, lo_arg**, int, lo_message, void*) { return 0; }

  lo_server _server;
  lo_address _address;
  // The manager's port and numeric addresses, which requests must come from;
  // with a loopback manager, any loopback address (a manager reached at
  // 127.0.1.1 may answer from 127.0.0.1).
  std::string _szManagerPort;
  std::vector<std::string> _vszManagerHosts;
  bool _bManagerLoopback = false;
  std::deque<SRequest> _dRequests;
  std::optional<std::string> _oszRefusal;
  std::optional<bool> _obDirty;
};

}  // namespace Mavix::Jack
