// SPDX-License-Identifier: GPL-3.0-or-later
#include "Interrupt.h"

#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "ToolError.h"

namespace Graviq {

namespace {

struct SSignalName {
  int nSignal;
  char const* szName;
};
constexpr SSignalName g_aWatched[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}, {SIGPIPE, "SIGPIPE"}};

// A slot is free, being filled, or holds a path the handler may remove; the
// handler looks only at full slots, so it never reads a half-copied path.
enum eSlotState : int { kSlotFree, kSlotFilling, kSlotFull };
struct STempSlot {
  std::atomic<int> nState{kSlotFree};
  char szPath[PATH_MAX];
};
constexpr int kSlots = 256;
STempSlot g_aSlots[kSlots];
bool g_bErrorIsTerminal = false;  // asked once, outside the handler

void _WriteText(char const* a_szText) {
  // Nothing to do when standard error is gone; the exit status still tells.
  if (write(STDERR_FILENO, a_szText, std::strlen(a_szText)) < 0) return;
}

// Dies by the signal itself after the cleanup, as a program without a
// handler would: a shell stops a loop at Ctrl-C only when the program it ran
// died by SIGINT (an exit status of 130 tells it the program handled the
// signal and the loop goes on), and it still reports 128 + the number.
void _DieBy(int a_nSignal) {
  // The default action of SIGQUIT would dump a core of this handler into the
  // working folder; nothing is left behind instead.
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigaction(a_nSignal, &defaultAction, nullptr);
  // The handler runs with the signal blocked: raised now, it acts once unblocked.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, a_nSignal);
  raise(a_nSignal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + a_nSignal);  // only when the signal could not end the program
}

void _OnSignal(int a_nSignal) {
  for (STempSlot& rSlot : g_aSlots)
    if (rSlot.nState.load() == kSlotFull) unlink(rSlot.szPath);
  // A reader that went away ends graviq silently, as it ends any filter.
  if (a_nSignal != SIGPIPE) {
    char const* szName = "a signal";
    for (SSignalName const& rWatched : g_aWatched)
      if (rWatched.nSignal == a_nSignal) szName = rWatched.szName;
    // A progress bar may be on the line.
    if (g_bErrorIsTerminal) _WriteText("\r\033[K");
    _WriteText("graviq: interrupted by ");
    _WriteText(szName);
    _WriteText("; no partial file left behind\n");
  }
  _DieBy(a_nSignal);
}

sigset_t _Watched() {
  sigset_t signals;
  sigemptyset(&signals);
  for (SSignalName const& rWatched : g_aWatched) sigaddset(&signals, rWatched.nSignal);
  return signals;
}

}  // namespace

void InterruptWatch() {
  g_bErrorIsTerminal = isatty(STDERR_FILENO) != 0;
  struct sigaction action {};
  action.sa_handler = _OnSignal;
  // One handler at a time: a SIGPIPE from its own message must not cut it short.
  action.sa_mask = _Watched();
  for (SSignalName const& rWatched : g_aWatched) {
    // A signal ignored by whoever started us stays ignored: nohup, and
    // background jobs of a shell without job control, rely on it.
    struct sigaction before {};
    if (sigaction(rWatched.nSignal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(rWatched.nSignal, &action, nullptr);
  }
}

int InterruptTempRegister(std::string const& a_rszPath) {
  if (a_rszPath.size() >= PATH_MAX) throw CToolError("the path " + a_rszPath + " is too long");
  for (int i = 0; i < kSlots; ++i) {
    int nFree = kSlotFree;
    if (!g_aSlots[i].nState.compare_exchange_strong(nFree, kSlotFilling)) continue;
    std::memcpy(g_aSlots[i].szPath, a_rszPath.c_str(), a_rszPath.size() + 1);
    g_aSlots[i].nState.store(kSlotFull);
    return i;
  }
  throw CToolError("too many output files open at once");
}

void InterruptTempRelease(int a_nSlot) {
  if (a_nSlot >= 0 && a_nSlot < kSlots) g_aSlots[a_nSlot].nState.store(kSlotFree);
}

CInterruptHold::CInterruptHold() {
  const sigset_t watched = _Watched();
  pthread_sigmask(SIG_BLOCK, &watched, &_previous);
}

CInterruptHold::~CInterruptHold() { pthread_sigmask(SIG_SETMASK, &_previous, nullptr); }

}  // namespace Graviq
