// SPDX-License-Identifier: GPL-3.0-or-later
// mavix-graviq: the equaliser as a JACK program. The core runs in the
// server's process thread; the main thread waits on a self-pipe (signals,
// the server's shutdown) and the window's events, saves the state on the way
// out and reports what goes wrong.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/PluginDSP.h"
#include "jack/AppWindow.h"
#include "jack/JackClient.h"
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

std::string _Status(const CJackClient& a_rJack) {
  return "JACK " + a_rJack.Name() + ": " + std::to_string(a_rJack.SampleRate()) + " Hz, " +
         std::to_string(a_rJack.BufferSize()) + " frames, " + std::to_string(a_rJack.Xruns()) + " xruns";
}

class CProgram {
 public:
  explicit CProgram(const SOptions& a_rOptions)
      : _options(a_rOptions), _szState(a_rOptions.szState.empty() ? StatePathDefault() : a_rOptions.szState) {}
  int Run();

 private:
  bool _Save();
  int _Loop();

  const SOptions& _options;
  std::string _szState;
  std::unique_ptr<CPluginDSP> _pDSP = std::make_unique<CPluginDSP>();
  std::shared_ptr<CStoreEditorHost> _pHost;
  std::unique_ptr<CAppWindow> _pWindow;
  std::unique_ptr<CJackClient> _pJack;
};

bool CProgram::_Save() {
  const std::string szError = StateFileSave(*_pDSP, _szState);
  if (!szError.empty()) {
    _Error(szError);
    return false;
  }
  if (_options.bVerbose) std::printf("state saved to %s\n", _szState.c_str());
  return true;
}

int CProgram::Run() {
  if (_options.bGui) {
    _pHost = std::make_shared<CStoreEditorHost>(*_pDSP);
    std::string szError;
    _pWindow = CAppWindow::Open(_pHost, szError);
    if (!_pWindow) {
      _Error(szError);
      return k_nExitFailure;
    }
  }

  std::string szError;
  CJackClient::LibraryMessagesShow(_options.bVerbose);
  _pJack = CJackClient::Open(_options.szName, *_pDSP, g_anWake[1], szError);
  if (!_pJack) {
    _Error(szError);
    return k_nExitFailure;
  }
  // The setting comes after the rate and the buffer size, in the order a
  // host prepares a plug-in and then restores its state.
  if (!_options.szLoad.empty()) {
    if (szError = PatchFileLoad(*_pDSP, _options.szLoad); !szError.empty()) {
      _Error(szError);
      _pJack.reset();
      return k_nExitFailure;
    }
  } else if (const std::string szWarning = StateFileRestore(*_pDSP, _szState); !szWarning.empty()) {
    _Error(szWarning);
  }
  if (szError = _pJack->Activate(); szError.empty()) {
    if (_options.bConnect) szError = _pJack->ConnectPhysical();
    else szError = _pJack->Connect(_options.vszIn, _options.vszOut);
  }
  if (!szError.empty()) {
    _Error(szError);
    _pJack.reset();
    _Save();
    return k_nExitFailure;
  }
  if (_options.bVerbose) {
    std::printf("%s\n", _Status(*_pJack).c_str());
    std::fflush(stdout);
  }
  const int nExit = _Loop();
  _pWindow.reset();
  if (_pJack->ServerGone()) {
    const std::string& rszReason = _pJack->ServerGoneReason();
    const bool bSaved = _Save();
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
  const bool bSaved = _Save();
  return bSaved ? nExit : k_nExitFailure;
}

int CProgram::_Loop() {
  std::string szLastStatus = _Status(*_pJack);
  for (;;) {
    pollfd afd[2] = {{g_anWake[0], POLLIN, 0}, {_pWindow ? _pWindow->EventFd() : -1, POLLIN, 0}};
    // The view polls the parameters and draws at its idle: about 30 times a second.
    const int nResult = poll(afd, _pWindow ? 2 : 1, _pWindow ? 33 : 250);
    if (nResult < 0 && errno != EINTR) {
      _Error(std::string("waiting for events failed: ") + std::strerror(errno));
      return k_nExitFailure;
    }
    char ach[16];
    ssize_t nRead;
    while ((nRead = read(g_anWake[0], ach, sizeof ach)) > 0)
      for (ssize_t i = 0; i < nRead; ++i)
        if (ach[i] == SIGINT || ach[i] == SIGTERM || ach[i] == SIGHUP) {
          if (_options.bVerbose) std::printf("signal %d: quitting\n", ach[i]);
          return 0;
        }
    if (_pJack->ServerGone()) return k_nExitFailure;
    if (_pWindow && !_pWindow->Idle()) return 0;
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
  CProgram program(parse.options);
  return program.Run();
}
