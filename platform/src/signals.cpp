// One handler for the signals that end a program, and its restore actions.
#include "signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/runtime.h"

namespace zelca::platform::signals {

namespace {

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

constexpr int kSteps = static_cast<int>(Restore::Count);
RestoreAction volatile g_actions[kSteps] = {};

volatile InterruptHook g_interrupt_hook = nullptr;

bool g_installed = false;
struct sigaction g_previous[kSignalCount];

void on_signal(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  run_restore_actions();
  const InterruptHook hook = g_interrupt_hook;
  if ((sig == SIGINT || sig == SIGTERM) && hook != nullptr && hook()) {
    errno = saved_errno;
    return;
  }
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& prev = g_previous[i];
    if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
      // A handler the host had before ours (a test framework, say) decides.
      prev.sa_sigaction(sig, info, context);
    } else if ((prev.sa_flags & SA_SIGINFO) == 0 && prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
      prev.sa_handler(sig);
    } else {
      // End as the signal ends a program: it is blocked while this handler
      // runs, so it is delivered with its default action on return.
      std::signal(sig, SIG_DFL);
      std::raise(sig);
    }
  }
  errno = saved_errno;
}

}  // namespace

void run_restore_actions() {
  for (int i = 0; i < kSteps; ++i) {
    const RestoreAction action = g_actions[i];
    if (action != nullptr) action();
  }
}

void install() {
  if (g_installed) return;
  g_installed = true;
  std::atexit(run_restore_actions);
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    sigaction(kSignals[i], nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) {
      g_previous[i] = current;
      continue;
    }
    struct sigaction sa {};
    sa.sa_sigaction = on_signal;
    // No SA_RESTART: a blocking read returns with EINTR, so a key wait sees
    // the interrupt at once.
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    // While one ending signal is handled, the others wait.
    for (int s : kSignals) sigaddset(&sa.sa_mask, s);
    sigaction(kSignals[i], &sa, &g_previous[i]);
  }
}

void set_restore_action(Restore step, RestoreAction action) {
  install();
  g_actions[static_cast<int>(step)] = action;
}

void set_interrupt_hook(InterruptHook hook) {
  install();
  g_interrupt_hook = hook;
}

}  // namespace zelca::platform::signals

namespace zelca::platform {

void end_at_once(const char* message, int exit_code) {
  std::fflush(stdout);
  signals::run_restore_actions();
  std::string line = std::string(program_invocation_short_name) + ": " + message + "\n";
  for (size_t done = 0; done < line.size();) {
    const ssize_t w = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (w <= 0 && errno != EINTR) break;
    if (w > 0) done += static_cast<size_t>(w);
  }
  ::_exit(exit_code);
}

}  // namespace zelca::platform
