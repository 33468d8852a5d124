#pragma once
// A small harness for tests that drive a real window: a private X server
// (Xvfb), child processes with captured output, finding a window by its
// title, grabbing its pixels and sending real X input with xdotool.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelca::x11test {

// A child process. stdout and stderr are captured into strings; stdin is a
// pipe the test can write to (closed when the test asks or at the end).
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Starts argv[0] (looked up in PATH when it has no slash) with the current
  // environment plus the NAME=VALUE entries of env (which replace any of the
  // same name; a bare NAME removes it). False with *error set on failure.
  bool spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             std::string* error = nullptr);

  pid_t pid() const { return pid_; }
  bool running();
  bool write_stdin(const std::string& text);
  void close_stdin();

  // What the child wrote so far.
  const std::string& out();
  const std::string& err();
  // Waits until stdout contains text. False after timeout_ms.
  bool wait_out(const std::string& text, int timeout_ms);
  // Waits for the child to end: its exit code, 128 + the signal that ended
  // it, or -1 when it was still running after timeout_ms (it is then killed).
  int wait_exit(int timeout_ms);
  // SIGKILL, then reap.
  void kill();

 private:
  void drain(int timeout_ms);
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  int status_ = -1;
  std::string out_text_, err_text_;
};

// Runs a command to its end and returns its exit code (-1 when it could
// not be started or ran longer than timeout_ms).
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, int timeout_ms = 10000,
        std::string* out = nullptr);

// A private X server on a display number that was free when it started.
class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { stop(); }
  bool start(int width = 1280, int height = 1024, int depth = 24, std::string* error = nullptr);
  void stop();
  // ":N", or empty before start().
  const std::string& display() const { return display_; }
  // "DISPLAY=:N", for Child::spawn's env.
  std::string env() const { return "DISPLAY=" + display_; }

 private:
  Child server_;
  std::string display_;
};

// A window's pixels as 0xRRGGBB.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

inline uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

// A connection to an X server.
class Display {
 public:
  Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  ~Display();
  bool open(const std::string& name);
  // A mapped (viewable) top-level window with this title; 0 when none
  // appeared within timeout_ms.
  unsigned long find_window(const std::string& title, int timeout_ms);
  // The window's size; false when it is gone.
  bool size(unsigned long window, int* width, int* height);
  // The root-window position of the window's top-left pixel.
  bool origin(unsigned long window, int* x, int* y);
  bool grab(unsigned long window, Image& out);
  // Grabs until ok(image) holds; false after timeout_ms (image: the last grab).
  bool wait_image(unsigned long window, const std::function<bool(const Image&)>& ok, int timeout_ms,
                  Image* image = nullptr);
  // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
  bool close_window(unsigned long window);
  // The pointer's position on the root window.
  bool pointer(int* x, int* y);
  // The root window (to give it the input focus, away from every window).
  unsigned long root();

 private:
  void* dpy_ = nullptr;  // ::Display*
};

// Runs xdotool with these arguments on the display; its exit code.
int xdotool(const std::string& display, const std::vector<std::string>& args, int timeout_ms = 10000);

}  // namespace zelca::x11test
