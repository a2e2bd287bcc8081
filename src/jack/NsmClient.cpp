// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack/NsmClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>


#include "product/ProductConstants.h"

namespace Mavix::Jack {

namespace {

// Gives the address of the request being answered, which /reply and /error both carry as their
// first argument. Whatever is not Open maps to save, so a third kind of request needs its own case
// here.
const char* _Path(CNsmClient::eRequest a_eRequest) {
  return a_eRequest == CNsmClient::eRequest::Open ? "/nsm/client/open" : "/nsm/client/save";
}

// liblo's arguments lie at the message's 4-byte steps, not where an lo_arg
// would be aligned: the string is read where it lies, not through the union.
const char* _String(const lo_arg* a_pArg) { return reinterpret_cast<const char*>(a_pArg); }

// The program says in its own words what went wrong.
void _Quiet(int, const char*, const char*) {}

bool _IsLoopback(const sockaddr* a_pAddress) {
  if (a_pAddress->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(a_pAddress)->sin_addr.s_addr) >> 24) == 127;
  if (a_pAddress->sa_family == AF_INET6) {
    const in6_addr& r = reinterpret_cast<const sockaddr_in6*>(a_pAddress)->sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&r) || (IN6_IS_ADDR_V4MAPPED(&r) && r.s6_addr[12] == 127);
  }
  return false;
}

// The numeric addresses a host name stands for, and whether one is a
// loopback address.
std::vector<std::string> _NumericAddresses(const char* a_szHost, bool& a_rbLoopback) {
  std::vector<std::string> vszHosts;
  addrinfo hints{};
  // Without a socket type the lookup would list the same address once for each type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* pList = nullptr;
  // A null or unresolvable host gives an empty list. The flag is only ever raised here, never
  // cleared, so the caller has to start it at false.
  if (!a_szHost || getaddrinfo(a_szHost, nullptr, &hints, &pList) != 0) return vszHosts;
  for (const addrinfo* p = pList; p; p = p->ai_next) {
    char szHost[NI_MAXHOST];
    // Numeric text lets _FromManager compare addresses as plain strings, however the URL spelled
    // the host.
    if (getnameinfo(p->ai_addr, p->ai_addrlen, szHost, sizeof szHost, nullptr, 0, NI_NUMERICHOST) != 0) continue;
    vszHosts.emplace_back(szHost);
    if (_IsLoopback(p->ai_addr)) a_rbLoopback = true;
  }
  freeaddrinfo(pList);
  return vszHosts;
}

}  // namespace

std::unique_ptr<CNsmClient> CNsmClient::Announce(const std::string& a_rszUrl, const std::string& a_rszExecutable,
                                                 std::string& a_rszError) {
  lo_address address = lo_address_new_from_url(a_rszUrl.c_str());
  if (!address) {
    a_rszError = "NSM_URL is no OSC address of a session manager: " + a_rszUrl;
    return nullptr;
  }
  // Replies come back to the port the messages are sent from: a free one.
  lo_server server = lo_server_new_with_proto(nullptr, lo_address_get_protocol(address), _Quiet);
  if (!server) {
    lo_address_free(address);
    a_rszError = "cannot open a socket to talk to the session manager at " + a_rszUrl;
    return nullptr;
  }
  // From here the object owns both handles, so the failure below frees nothing by hand. Its
  // address is registered with the handlers; moving the unique_ptr leaves that address unchanged.
  std::unique_ptr<CNsmClient> pNsm(new CNsmClient(server, address));
  // The type strings let the handlers index their arguments without checking the count. liblo
  // tries methods in the order they were added, and a handler returning 0 ends the search, so the
  // catch-all has to come last.
  lo_server_add_method(server, "/nsm/client/open", "sss", _OnOpen, pNsm.get());
  lo_server_add_method(server, "/nsm/client/save", "", _OnSave, pNsm.get());
  lo_server_add_method(server, "/error", "sis", _OnError, pNsm.get());
  // The announce's reply, session_is_loaded and whatever else comes need nothing done.
  lo_server_add_method(server, nullptr, nullptr, _OnOther, nullptr);
  // A successful send does not mean that a manager accepted the program: a refusal arrives later
  // as an /error message, which _OnError keeps.
  if (lo_send_from(address, server, LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii", APP::TITLE, ":dirty:",
                   a_rszExecutable.c_str(), 1, 2, static_cast<int>(getpid())) < 0) {
    a_rszError = "cannot reach the session manager at " + a_rszUrl + ": " + lo_address_errstr(address);
    return nullptr;
  }
  return pNsm;
}

// Takes over both handles. The manager's addresses are resolved once, here, and later requests are
// checked against that list.
CNsmClient::CNsmClient(lo_server a_server, lo_address a_address) : _server(a_server), _address(a_address) {
  if (const char* szPort = lo_address_get_port(a_address)) _szManagerPort = szPort;
  _vszManagerHosts = _NumericAddresses(lo_address_get_hostname(a_address), _bManagerLoopback);
}

// Anybody who can reach the program's socket could send it requests: only
// the session manager's are taken.
bool CNsmClient::_FromManager(lo_message a_message) const {
  const lo_address source = lo_message_get_source(a_message);
  const char* szHost = source ? lo_address_get_hostname(source) : nullptr;
  const char* szPort = source ? lo_address_get_port(source) : nullptr;
  // The port must match even between loopback addresses, which keeps out other local programs
  // sending from ports of their own.
  if (!szHost || !szPort || _szManagerPort != szPort) return false;
  for (const std::string& rszHost : _vszManagerHosts) {
    if (rszHost == szHost) return true;
  }
  bool bLoopback = false;
  _NumericAddresses(szHost, bLoopback);
  return bLoopback && _bManagerLoopback;
}

CNsmClient::~CNsmClient() {
  lo_server_free(_server);
  lo_address_free(_address);
}

std::optional<CNsmClient::SRequest> CNsmClient::Next() {
  // Drains everything waiting without blocking. The handlers run inside this call, on the caller's
  // thread, so the queue needs no lock and Refusal() is current only after Next(). One wake of the
  // descriptor may bring several requests, so callers repeat until nullopt.
  while (lo_server_recv_noblock(_server, 0) > 0) {
  }
  if (_dRequests.empty()) return std::nullopt;
  SRequest request = std::move(_dRequests.front());
  _dRequests.pop_front();
  return request;
}

void CNsmClient::Reply(eRequest a_eRequest, const std::string& a_rszMessage) {
  lo_send_from(_address, _server, LO_TT_IMMEDIATE, "/reply", "ss", _Path(a_eRequest), a_rszMessage.c_str());
}

void CNsmClient::Error(eRequest a_eRequest, int a_nCode, const std::string& a_rszMessage) {
  lo_send_from(_address, _server, LO_TT_IMMEDIATE, "/error", "sis", _Path(a_eRequest), a_nCode, a_rszMessage.c_str());
}

void CNsmClient::DirtySet(bool a_bDirty) {
  // The empty optional equals neither value, so the first call is always sent. Calls with false,
  // false, true send is_clean, nothing, is_dirty.
  if (_obDirty == a_bDirty) return;
  _obDirty = a_bDirty;
  lo_send_from(_address, _server, LO_TT_IMMEDIATE, a_bDirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean", "");
}

int CNsmClient::_OnOpen(const char*, const char*, lo_arg** a_ppArgs, int, lo_message a_message, void* a_pThis) {
  if (!static_cast<CNsmClient*>(a_pThis)->_FromManager(a_message)) return 0;
  // The strings are copied into the request because the arguments belong to the message, which
  // does not outlive the handler. Their order follows SRequest: path, display name, client id.
  static_cast<CNsmClient*>(a_pThis)->_dRequests.push_back(
      {eRequest::Open, _String(a_ppArgs[0]), _String(a_ppArgs[1]), _String(a_ppArgs[2])});
  return 0;
}

int CNsmClient::_OnSave(const char*, const char*, lo_arg**, int, lo_message a_message, void* a_pThis) {
  if (!static_cast<CNsmClient*>(a_pThis)->_FromManager(a_message)) return 0;
  // Saves are queued one by one, not merged, so each request gets its own answer.
  static_cast<CNsmClient*>(a_pThis)->_dRequests.push_back({eRequest::Save, {}, {}, {}});
  return 0;
}

int CNsmClient::_OnError(const char*, const char*, lo_arg** a_ppArgs, int, lo_message a_message, void* a_pThis) {
  if (!static_cast<CNsmClient*>(a_pThis)->_FromManager(a_message)) return 0;
  // The first argument names the message the error is about; errors about anything but the
  // announce are ignored.
  if (std::string(_String(a_ppArgs[0])) == "/nsm/server/announce")
    static_cast<CNsmClient*>(a_pThis)->_oszRefusal = _String(a_ppArgs[2]);
  return 0;
}

}  // namespace Mavix::Jack
