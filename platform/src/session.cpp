// The session: the registry of backends, start (the backend made) and stop.
#include <memory>

#include "headless.h"
#include "platform/backend.h"
#include "platform/runtime.h"
#include "runtime_internal.h"
#include "runtime_session.h"

namespace zelca::platform {

namespace {

struct Registration {
  BackendFactory factory = nullptr;
  int failure_exit_code = 1;
};

Registration g_backends[kBackendKinds] = {
    {},                           // Window
    {&make_headless_backend, 2},  // Headless
    {},                           // Web
    {},                           // Custom
};

const char* const kKindNames[kBackendKinds] = {"window", "headless", "web", "custom"};
static_assert(static_cast<int>(BackendKind::Custom) == kBackendKinds - 1);

}  // namespace

void install_backend(BackendKind kind, BackendFactory factory, int failure_exit_code) {
  g_backends[static_cast<int>(kind)] = Registration{factory, failure_exit_code};
}

bool start(const Config& config, std::string* error, int* exit_code) {
  if (rt::running()) stop();
  auto fail = [&](const std::string& msg, int code) {
    if (error) *error = msg;
    if (exit_code) *exit_code = code;
    return false;
  };
  const int kind = static_cast<int>(config.backend);
  const Registration& r = g_backends[kind];
  if (!r.factory)
    return fail(std::string("this build has no ") + kKindNames[kind] + " backend; run with --headless", 1);
  std::string ferr;
  std::unique_ptr<Backend> b = r.factory(config, &ferr);
  if (!b) return fail(ferr.empty() ? "the backend could not start" : ferr, r.failure_exit_code);

  rt::clear_interrupt();
  rt::begin(std::move(b), config);
  rt::ensure_signal_handlers();
  if (exit_code) *exit_code = 0;
  return true;
}

void stop() {
  rt::end();
  rt::clear_interrupt();
}

bool started() { return rt::running(); }

}  // namespace zelca::platform
