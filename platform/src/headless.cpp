#include "headless.h"

#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/screen.h"
#include "input_queue.h"
#include "runtime_internal.h"
#include "script.h"

#include "platform/png.h"

namespace zelca::platform {

namespace {

constexpr uint64_t kIdleQuietQueries = 2000;
constexpr uint64_t kIdleGiveUpUs = 10'000'000;

bool save_screenshot(const std::string& file, std::string* error) { return write_png(file, g_screen, error); }

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(std::vector<ScriptCommand> script, bool has_script)
      : script_(std::move(script)), has_script_(has_script) {}

  bool virtual_clock() const override { return true; }
  bool open_screen(std::string*) override {
    open_ = true;
    return true;
  }
  void close_screen() override { open_ = false; }
  void pump(std::vector<HostEvent>& out) override { run_script(out); }
  void wait(std::vector<HostEvent>& out, uint64_t) override { run_script(out); }
  void present(const Screen&, const PointerView&) override {}
  uint64_t now_us() override { return rt::clock_us(); }
  void warp_pointer(int, int) override {}

 private:
  void push_motion(std::vector<HostEvent>& out, int x, int y) {
    HostEvent e;
    e.type = HostEvent::Type::Motion;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    out.push_back(e);
  }
  void push_button(std::vector<HostEvent>& out, uint8_t button, bool down) {
    HostEvent e;
    e.type = down ? HostEvent::Type::ButtonDown : HostEvent::Type::ButtonUp;
    e.button = button;
    out.push_back(e);
  }

  // Counts the consecutive queries that saw an empty input queue and no
  // change on the screen.
  void watch_quiet() {
    if (g_screen.changes != seen_changes_ || !input::events().empty()) {
      seen_changes_ = g_screen.changes;
      quiet_ = 0;
    } else {
      ++quiet_;
    }
  }

  [[noreturn]] void fail(const ScriptCommand& c, const std::string& what) {
    rt::script_failure("script:" + std::to_string(c.line) + ": " + what);
  }

  // Whether the script waits at a `wait N ms` or `wait N polls` whose end
  // has not come: then this query has nothing to run. Most queries of a
  // script are spent so.
  bool still_waiting() const {
    if (!waiting_) return false;
    const ScriptCommand::Op op = script_[pc_].op;
    if (op == ScriptCommand::Op::WaitMs) return rt::clock_us() < until_;
    if (op == ScriptCommand::Op::WaitPolls) return query_count() < until_;
    return false;
  }

  // Runs commands until one waits or the script ends.
  void run_script(std::vector<HostEvent>& out) {
    if (!open_ || ended_) return;
    watch_quiet();
    if (still_waiting()) return;
    run_commands(out);
  }

  void run_commands(std::vector<HostEvent>& out) {
    const uint64_t now = rt::clock_us();
    const size_t before = out.size();
    while (pc_ < script_.size()) {
      const ScriptCommand& c = script_[pc_];
      switch (c.op) {
        case ScriptCommand::Op::Move: push_motion(out, c.x, c.y); break;
        case ScriptCommand::Op::Down:
        case ScriptCommand::Op::Up: push_button(out, c.button, c.op == ScriptCommand::Op::Down); break;
        case ScriptCommand::Op::Click:
          if (c.has_position) push_motion(out, c.x, c.y);
          push_button(out, c.button, true);
          push_button(out, c.button, false);
          break;
        case ScriptCommand::Op::Key:
          for (uint16_t k : c.keys) {
            HostEvent e;
            e.type = HostEvent::Type::Key;
            e.key = k;
            out.push_back(e);
          }
          break;
        case ScriptCommand::Op::Screenshot: {
          std::string error;
          if (!save_screenshot(c.file, &error)) fail(c, "cannot write " + c.file + (error.empty() ? "" : ": " + error));
          break;
        }
        case ScriptCommand::Op::Close: {
          HostEvent e;
          e.type = HostEvent::Type::Quit;
          out.push_back(e);
          break;
        }
        case ScriptCommand::Op::WaitMs:
          if (!waiting_) {
            waiting_ = true;
            until_ = now + c.amount * 1000;
          }
          if (now < until_) return finish(out, before);
          waiting_ = false;
          break;
        case ScriptCommand::Op::WaitPolls:
          if (!waiting_) {
            waiting_ = true;
            until_ = query_count() + c.amount;
          }
          if (query_count() < until_) return finish(out, before);
          waiting_ = false;
          break;
        case ScriptCommand::Op::WaitIdle:
          if (!waiting_) {
            waiting_ = true;
            until_ = now + kIdleGiveUpUs;
          }
          if (out.size() == before && quiet_ >= kIdleQuietQueries) {
            waiting_ = false;
            break;
          }
          if (now >= until_) fail(c, "wait idle: the program did not become idle within 10 s");
          return finish(out, before);
      }
      ++pc_;
    }
    finish(out, before);
    if (has_script_) {
      HostEvent e;
      e.type = HostEvent::Type::Quit;
      out.push_back(e);
    }
    ended_ = true;
  }

  void finish(const std::vector<HostEvent>& out, size_t before) {
    if (out.size() != before) quiet_ = 0;  // input on its way: not idle
  }

  std::vector<ScriptCommand> script_;
  bool has_script_ = false;
  bool open_ = false;
  bool ended_ = false;
  size_t pc_ = 0;
  bool waiting_ = false;
  uint64_t until_ = 0;
  uint64_t seen_changes_ = 0;
  uint64_t quiet_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const Config& config, std::string* error) {
  std::string text = config.script_text;
  bool has_script = !config.script_text.empty();
  if (!config.script_path.empty()) {
    if (!read_script_file(config.script_path, &text, error)) return nullptr;
    has_script = true;
  }
  std::vector<ScriptCommand> commands;
  if (!parse_script(text, &commands, error)) return nullptr;
  return std::make_unique<HeadlessBackend>(std::move(commands), has_script);
}

}  // namespace zelca::platform
