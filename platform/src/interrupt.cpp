// SIGINT and SIGTERM during a session: the handler only puts the terminal
// back and sets a flag; the next query turns it into a Quit.
#include <csignal>

#include "runtime_internal.h"
#include "runtime_session.h"
#include "terminal.h"

namespace zelca::platform::rt {

namespace {

volatile std::sig_atomic_t g_interrupt = 0;
bool g_handlers_installed = false;
struct sigaction g_old_int, g_old_term;

void on_signal(int sig) {
  term::restore();
  if (g_interrupt || !running()) {
    // Asked twice, or no session to end: the default action.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_interrupt = 1;
  g_tick_due.store(true, std::memory_order_relaxed);
}

}  // namespace

void ensure_signal_handlers() {
  if (g_handlers_installed) return;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
  sigaction(SIGINT, &sa, &g_old_int);
  sigaction(SIGTERM, &sa, &g_old_term);
  g_handlers_installed = true;
}

void remove_signal_handlers() {
  if (!g_handlers_installed) return;
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  g_handlers_installed = false;
}

bool interrupt_pending() { return g_interrupt != 0; }
void clear_interrupt() { g_interrupt = 0; }

}  // namespace zelca::platform::rt
