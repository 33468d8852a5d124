// SIGINT and SIGTERM during a session: the process's signal handler puts the
// terminal back and, through this hook, sets a flag; the next query turns
// it into a Quit. Asked twice, or with no session to end, the signal ends
// the process as it does any program.
#include <csignal>

#include "runtime_internal.h"
#include "runtime_session.h"
#include "signals.h"

namespace zelca::platform::rt {

volatile std::sig_atomic_t g_interrupt = 0;

namespace {

bool on_interrupt() {
  if (g_interrupt || !running()) return false;
  g_interrupt = 1;
  g_tick_due.store(true, std::memory_order_relaxed);
  return true;
}

}  // namespace

void ensure_signal_handlers() { signals::set_interrupt_hook(on_interrupt); }

void clear_interrupt() { g_interrupt = 0; }

}  // namespace zelca::platform::rt
