// SPDX-License-Identifier: GPL-3.0-or-later
// mavix-graviq: the equaliser as a JACK program. The core runs in the
// server's process thread; the main thread waits on a self-pipe (signals,
// the server's shutdown), the window's events and a session manager's
// messages, saves the state on the way out and reports what goes wrong.
// Under a session manager the state is saved only when the manager asks.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/PluginDSP.h"
#include "jack/AppWindow.h"
#include "jack/JackClient.h"
#include "jack/NsmClient.h"
#include "jack/Options.h"
#include "jack/StateFile.h"
#include "jack/StoreEditorHost.h"
#include "product/ProductConstants.h"

namespace {

using namespace Mavix;
using namespace Mavix::Jack;

constexpr int k_nExitFailure = 1;
constexpr int k_nExitUsage = 2;

int g_anWake[2] = {-1, -1};

// All the handler does: the main loop reads the signal's number from the pipe.
void _OnSignal(int a_nSignal) {
  const int nError = errno;
  const char ch = static_cast<char>(a_nSignal);
  ssize_t nWritten = write(g_anWake[1], &ch, 1);
  static_cast<void>(nWritten);
  errno = nError;
}

bool _SignalsCatch() {
  if (pipe2(g_anWake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = _OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
    if (sigaction(nSignal, &action, nullptr) != 0) return false;
  signal(SIGPIPE, SIG_IGN);
  return true;
}

void _Error(const std::string& a_rszText) { std::fprintf(stderr, "mavix-graviq: %s\n", a_rszText.c_str()); }

// Empties the self-pipe; the quitting signal among what was written, if any.
int _QuitSignal() {
  char ach[16];
  ssize_t nRead;
  int nSignal = 0;
  while ((nRead = read(g_anWake[0], ach, sizeof ach)) > 0)
    for (ssize_t i = 0; i < nRead; ++i)
      if (ach[i] == SIGINT || ach[i] == SIGTERM || ach[i] == SIGHUP) nSignal = ach[i];
  return nSignal;
}

std::string _Status(const CJackClient& a_rJack) {
  return "JACK " + a_rJack.Name() + ": " + std::to_string(a_rJack.SampleRate()) + " Hz, " +
         std::to_string(a_rJack.BufferSize()) + " frames, " + std::to_string(a_rJack.Xruns()) + " xruns";
}

class CProgram {
 public:
  CProgram(const SOptions& a_rOptions, std::unique_ptr<CNsmClient> a_pNsm)
      : _options(a_rOptions),
        _szState(a_rOptions.szState.empty() ? StatePathDefault() : a_rOptions.szState),
        _pNsm(std::move(a_pNsm)) {}
  int Run();

 private:
  bool _Save(std::string* a_pszError = nullptr);
  // Reports an error; under a session manager, also as the answer to its open.
  int _Fail(const std::string& a_rszError);
  // Waits for the session manager's open: the client name and the state
  // file it gives, or the exit status when the program ends before.
  std::optional<int> _SessionWait(std::string& a_rszName);
  // Answers the manager's requests and tells it when the setting changes.
  void _SessionServe();
  int _Loop();

  const SOptions& _options;
  std::string _szState;
  std::unique_ptr<CNsmClient> _pNsm;
  bool _bOpenPending = false;
  std::string _szSessionSaved;  // the setting as the session last opened or saved it
  std::chrono::steady_clock::time_point _dirtyChecked;
  std::unique_ptr<CPluginDSP> _pDSP = std::make_unique<CPluginDSP>();
  std::shared_ptr<CStoreEditorHost> _pHost;
  std::unique_ptr<CAppWindow> _pWindow;
  std::unique_ptr<CJackClient> _pJack;
};

bool CProgram::_Save(std::string* a_pszError) {
  const std::string szError = StateFileSave(*_pDSP, _szState);
  if (!szError.empty()) {
    _Error(szError);
    if (a_pszError) *a_pszError = szError;
    return false;
  }
  if (_options.bVerbose) std::printf("state saved to %s\n", _szState.c_str());
  return true;
}

int CProgram::_Fail(const std::string& a_rszError) {
  _Error(a_rszError);
  if (_bOpenPending) _pNsm->Error(CNsmClient::eRequest::Open, CNsmClient::k_nErrorGeneral, a_rszError);
  _bOpenPending = false;
  return k_nExitFailure;
}

std::optional<int> CProgram::_SessionWait(std::string& a_rszName) {
  if (!_options.szLoad.empty() || !_options.szState.empty())
    _Error("under a session manager the session keeps the state: --load and --state are not used");
  for (;;) {
    pollfd afd[2] = {{g_anWake[0], POLLIN, 0}, {_pNsm->Fd(), POLLIN, 0}};
    if (poll(afd, 2, -1) < 0 && errno != EINTR) {
      _Error(std::string("waiting for the session manager failed: ") + std::strerror(errno));
      return k_nExitFailure;
    }
    if (_QuitSignal() != 0) return 0;
    while (const std::optional<CNsmClient::SRequest> oRequest = _pNsm->Next()) {
      if (oRequest->eKind != CNsmClient::eRequest::Open) {
        _pNsm->Error(oRequest->eKind, CNsmClient::k_nErrorNoSessionOpen, "no session is open");
        continue;
      }
      // A file beside the session's other clients' files, under the prefix it gives.
      a_rszName = oRequest->szClientId;
      _szState = oRequest->szPath + ".txp";
      _bOpenPending = true;
      if (_options.bVerbose) std::printf("session: client %s, state in %s\n", a_rszName.c_str(), _szState.c_str());
      return std::nullopt;
    }
    if (_pNsm->Refusal()) {
      _Error("the session manager refused the program: " + *_pNsm->Refusal());
      return k_nExitFailure;
    }
  }
}

void CProgram::_SessionServe() {
  using eRequest = CNsmClient::eRequest;
  while (const std::optional<CNsmClient::SRequest> oRequest = _pNsm->Next()) {
    if (oRequest->eKind == eRequest::Open) {
      // Announced without :switch:, the program is restarted for another session.
      _pNsm->Error(eRequest::Open, CNsmClient::k_nErrorGeneral, "a session is open already");
      continue;
    }
    if (std::string szError; _Save(&szError)) {
      _szSessionSaved = StateText(*_pDSP);
      _pNsm->Reply(eRequest::Save, "Saved");
    } else {
      _pNsm->Error(eRequest::Save, CNsmClient::k_nErrorGeneral, szError);
    }
  }
  // A new textual patch four times a second costs the main thread next to nothing.
  const auto now = std::chrono::steady_clock::now();
  if (now - _dirtyChecked >= std::chrono::milliseconds(250)) {
    _dirtyChecked = now;
    _pNsm->DirtySet(StateText(*_pDSP) != _szSessionSaved);
  }
}

int CProgram::Run() {
  std::string szName = _options.szName;
  if (_pNsm)
    if (const std::optional<int> onExit = _SessionWait(szName)) return *onExit;
  if (_options.bGui) {
    _pHost = std::make_shared<CStoreEditorHost>(*_pDSP);
    std::string szError;
    _pWindow = CAppWindow::Open(_pHost, szError);
    if (!_pWindow) return _Fail(szError);
  }

  std::string szError;
  CJackClient::LibraryMessagesShow(_options.bVerbose);
  _pJack = CJackClient::Open(szName, *_pDSP, g_anWake[1], szError);
  if (!_pJack) return _Fail(szError);
  // The setting comes after the rate and the buffer size, in the order a
  // host prepares a plug-in and then restores its state.
  std::string szWarning;
  if (!_options.szLoad.empty() && !_pNsm) {
    if (szError = PatchFileLoad(*_pDSP, _options.szLoad); !szError.empty()) {
      _pJack.reset();
      return _Fail(szError);
    }
  } else if (szWarning = StateFileRestore(*_pDSP, _szState); !szWarning.empty()) {
    _Error(szWarning);
  }
  if (szError = _pJack->Activate(); szError.empty()) {
    if (_options.bConnect) szError = _pJack->ConnectPhysical();
    else szError = _pJack->Connect(_options.vszIn, _options.vszOut);
  }
  if (!szError.empty()) {
    _pJack.reset();
    if (!_pNsm) _Save();
    return _Fail(szError);
  }
  if (_bOpenPending) {
    _bOpenPending = false;
    _szSessionSaved = StateText(*_pDSP);
    _pNsm->Reply(CNsmClient::eRequest::Open, szWarning.empty() ? "Opened" : szWarning);
    _pNsm->DirtySet(false);
    _dirtyChecked = std::chrono::steady_clock::now();
  }
  if (_options.bVerbose) {
    std::printf("%s\n", _Status(*_pJack).c_str());
    std::fflush(stdout);
  }
  const int nExit = _Loop();
  _pWindow.reset();
  if (_pJack->ServerGone()) {
    const std::string& rszReason = _pJack->ServerGoneReason();
    const bool bSaved = !_pNsm && _Save();
    _Error("the JACK server shut down" + (rszReason.empty() ? std::string() : " (" + rszReason + ")") +
           (bSaved ? "; the state is saved in " + _szState : std::string()));
    // The client is left as it is: closing it talks to a server that is
    // shutting down, and a server that then writes to our closed socket
    // dies of it before it cleans up. Nor is anything the library's thread
    // may still reach destroyed (that thread is never joined): the program
    // ends here.
    std::fflush(stdout);
    std::exit(k_nExitFailure);
  }
  _pJack.reset();
  if (_pNsm) return nExit;
  const bool bSaved = _Save();
  return bSaved ? nExit : k_nExitFailure;
}

int CProgram::_Loop() {
  std::string szLastStatus = _Status(*_pJack);
  for (;;) {
    pollfd afd[3] = {{g_anWake[0], POLLIN, 0},
                     {_pNsm ? _pNsm->Fd() : -1, POLLIN, 0},
                     {_pWindow ? _pWindow->EventFd() : -1, POLLIN, 0}};
    // The view polls the parameters and draws at its idle: about 30 times a second.
    const int nResult = poll(afd, 3, _pWindow ? 33 : 250);
    if (nResult < 0 && errno != EINTR) {
      _Error(std::string("waiting for events failed: ") + std::strerror(errno));
      return k_nExitFailure;
    }
    if (const int nSignal = _QuitSignal(); nSignal != 0) {
      if (_options.bVerbose) std::printf("signal %d: quitting\n", nSignal);
      return 0;
    }
    if (_pJack->ServerGone()) return k_nExitFailure;
    if (_pWindow && !_pWindow->Idle()) return 0;
    // After the window's events: a save takes what the user did last.
    if (_pNsm) _SessionServe();
    const std::string szStatus = _Status(*_pJack);
    if (szStatus != szLastStatus) {
      szLastStatus = szStatus;
      if (_options.bVerbose) {
        std::printf("%s\n", szStatus.c_str());
        std::fflush(stdout);
      }
    }
    if (_pWindow) _pWindow->StatusSet(szStatus);
  }
}

}  // namespace

int main(int a_nArgs, char** a_pszArgs) {
  const SOptionsParse parse = OptionsParse(std::vector<std::string>(a_pszArgs + 1, a_pszArgs + a_nArgs));
  if (!parse.szError.empty()) {
    _Error(parse.szError);
    std::fprintf(stderr, "Try 'mavix-graviq --help' for more information.\n");
    return k_nExitUsage;
  }
  if (parse.options.bHelp) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (parse.options.bVersion) {
    std::printf("mavix-graviq %s\n", APP::RELEASE);
    return 0;
  }
  if (!_SignalsCatch()) {
    _Error(std::string("cannot catch signals: ") + std::strerror(errno));
    return k_nExitFailure;
  }
  // A session manager starts its clients with NSM_URL set.
  std::unique_ptr<CNsmClient> pNsm;
  if (const char* szUrl = std::getenv("NSM_URL"); szUrl && szUrl[0]) {
    std::string szError;
    const std::string szExe = a_pszArgs[0];
    pNsm = CNsmClient::Announce(szUrl, szExe.substr(szExe.rfind('/') + 1), szError);
    if (!pNsm) {
      _Error(szError);
      return k_nExitFailure;
    }
  }
  CProgram program(parse.options, std::move(pNsm));
  return program.Run();
}
