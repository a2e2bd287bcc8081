#include "Interrupt.h"

#include <csignal>

namespace Graviq {

namespace {
volatile std::sig_atomic_t g_bInterrupted = 0;
void _OnSignal(int) { g_bInterrupted = 1; }
}  // namespace

void InterruptWatch() {
  std::signal(SIGINT, _OnSignal);
  std::signal(SIGTERM, _OnSignal);
}

bool InterruptRequested() { return g_bInterrupted != 0; }

}  // namespace Graviq
