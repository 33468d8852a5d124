#include "x11_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace zelca::x11test {

namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& entry : extra) {
    const size_t eq = entry.find('=');
    const std::string name = entry.substr(0, eq);
    for (size_t i = 0; i < env.size();) {
      if (env[i].compare(0, name.size() + 1, name + "=") == 0) env.erase(env.begin() + static_cast<long>(i));
      else ++i;
    }
    if (eq != std::string::npos) env.push_back(entry);
  }
  return env;
}

std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Any X error (a window that went away between two calls) is not fatal here.
int ignore_x_error(::Display*, XErrorEvent*) { return 0; }

}  // namespace

Child::~Child() {
  if (pid_ > 0) kill();
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
}

bool Child::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* error) {
  if (argv.empty()) return false;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return false;
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = merged_environment(env);
  std::vector<char*> cargs = c_strings(args), cenv = c_strings(envs);
  int report[2];  // carries errno of a failed exec back to the parent
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    if (error != nullptr) *error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    setpgid(0, 0);
    // Nothing outlives the test: the child ends when the test process does.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execvpe(cargs[0], cargs.data(), cenv.data());
    const int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    _exit(127);
  }
  ::close(report[1]);
  int e = 0;
  const bool failed = ::read(report[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e);
  ::close(report[0]);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  fcntl(out_, F_SETFL, O_NONBLOCK);
  fcntl(err_, F_SETFL, O_NONBLOCK);
  pid_ = pid;
  status_ = -1;
  if (failed) {
    wait_exit(1000);
    if (error != nullptr) *error = "cannot run " + argv[0] + ": " + std::strerror(e);
    return false;
  }
  return true;
}

void Child::drain(int timeout_ms) {
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (out_ < 0 && err_ < 0) return;
  if (::poll(fds, 2, timeout_ms) <= 0) return;
  char buf[4096];
  for (int i = 0; i < 2; ++i) {
    int& fd = i == 0 ? out_ : err_;
    std::string& text = i == 0 ? out_text_ : err_text_;
    for (;;) {
      if (fd < 0) break;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        text.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) close_fd(fd);  // the child closed it
      break;
    }
  }
}

bool Child::running() {
  if (pid_ <= 0) return false;
  int status;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    status_ = status;
    pid_ = -1;
    return false;
  }
  return true;
}

bool Child::write_stdin(const std::string& text) {
  if (in_ < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void Child::close_stdin() { close_fd(in_); }

const std::string& Child::out() {
  drain(0);
  return out_text_;
}

const std::string& Child::err() {
  drain(0);
  return err_text_;
}

bool Child::wait_out(const std::string& text, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    drain(0);
    if (out_text_.find(text) != std::string::npos) return true;
    if (ms_left(deadline) == 0) return false;
    if (out_ < 0 && err_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!running()) return out_text_.find(text) != std::string::npos;
    } else {
      drain(std::min(ms_left(deadline), 20));
    }
  }
}

int Child::wait_exit(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (running()) {
    if (ms_left(deadline) == 0) {
      kill();
      return -1;
    }
    drain(5);
    if (out_ < 0 && err_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  drain(0);
  if (status_ < 0) return -1;
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

void Child::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  if (waitpid(pid_, &status_, 0) != pid_) status_ = -1;
  pid_ = -1;
  drain(0);
}

int run(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeout_ms, std::string* out) {
  Child c;
  if (!c.spawn(argv, env)) return -1;
  c.close_stdin();
  const int code = c.wait_exit(timeout_ms);
  if (out != nullptr) *out = c.out();
  return code;
}

bool Xvfb::start(int width, int height, int depth, std::string* error) {
  stop();
  int fds[2];
  if (pipe(fds) != 0) return false;  // the write end must survive exec
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  std::string spawn_error;
  const bool ok = server_.spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {},
      &spawn_error);
  ::close(fds[1]);
  if (!ok) {
    ::close(fds[0]);
    if (error != nullptr) *error = spawn_error;
    return false;
  }
  // Xvfb writes its display number and a newline once it accepts clients.
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, ms_left(deadline)) <= 0) break;
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    if (error != nullptr) *error = "Xvfb did not start: " + server_.err();
    server_.kill();
    return false;
  }
  display_ = ":" + number;
  return true;
}

void Xvfb::stop() {
  if (display_.empty()) return;
  if (server_.running()) {
    ::kill(server_.pid(), SIGTERM);
    if (server_.wait_exit(5000) < 0) server_.kill();
  }
  display_.clear();
}

Display::~Display() {
  if (dpy_ != nullptr) XCloseDisplay(static_cast<::Display*>(dpy_));
}

bool Display::open(const std::string& name) {
  XSetErrorHandler(ignore_x_error);
  dpy_ = XOpenDisplay(name.c_str());
  return dpy_ != nullptr;
}

unsigned long Display::find_window(const std::string& title, int timeout_ms) {
  auto* dpy = static_cast<::Display*>(dpy_);
  if (dpy == nullptr) return 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attr;
        if (XFetchName(dpy, children[i], &name) && name != nullptr) {
          if (title == name && XGetWindowAttributes(dpy, children[i], &attr) && attr.map_state == IsViewable)
            found = children[i];
          XFree(name);
        }
      }
      if (children != nullptr) XFree(children);
    }
    if (found != 0) return found;
    if (ms_left(deadline) == 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Display::size(unsigned long window, int* width, int* height) {
  auto* dpy = static_cast<::Display*>(dpy_);
  XWindowAttributes attr;
  if (dpy == nullptr || !XGetWindowAttributes(dpy, window, &attr)) return false;
  *width = attr.width;
  *height = attr.height;
  return true;
}

bool Display::origin(unsigned long window, int* x, int* y) {
  auto* dpy = static_cast<::Display*>(dpy_);
  Window child;
  return dpy != nullptr && XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, x, y, &child);
}

bool Display::grab(unsigned long window, Image& out) {
  auto* dpy = static_cast<::Display*>(dpy_);
  int w, h;
  if (!size(window, &w, &h)) return false;
  XImage* img = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (img == nullptr) return false;
  out.width = w;
  out.height = h;
  out.rgb.resize(static_cast<size_t>(w) * h);
  // Each mask gives a component's bits; at depth 24 they are 8 bits each.
  auto component = [](unsigned long pixel, unsigned long mask) -> uint32_t {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long bits = mask >> shift;
    const unsigned long v = (pixel & mask) >> shift;
    return static_cast<uint32_t>(v * 255 / bits);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      out.rgb[static_cast<size_t>(y) * w + x] =
          (component(p, img->red_mask) << 16) | (component(p, img->green_mask) << 8) | component(p, img->blue_mask);
    }
  XDestroyImage(img);
  return true;
}

bool Display::wait_image(unsigned long window, const std::function<bool(const Image&)>& ok, int timeout_ms,
                         Image* image) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  Image local;
  Image& img = image != nullptr ? *image : local;
  for (;;) {
    if (grab(window, img) && ok(img)) return true;
    if (ms_left(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Display::close_window(unsigned long window) {
  auto* dpy = static_cast<::Display*>(dpy_);
  if (dpy == nullptr) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  const bool ok = XSendEvent(dpy, window, False, NoEventMask, &ev) != 0;
  XFlush(dpy);
  return ok;
}

bool Display::pointer(int* x, int* y) {
  auto* dpy = static_cast<::Display*>(dpy_);
  if (dpy == nullptr) return false;
  Window root, child;
  int wx, wy;
  unsigned mask;
  return XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, x, y, &wx, &wy, &mask);
}

unsigned long Display::root() {
  auto* dpy = static_cast<::Display*>(dpy_);
  return dpy != nullptr ? DefaultRootWindow(dpy) : 0;
}

int xdotool(const std::string& display, const std::vector<std::string>& args, int timeout_ms) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, {"DISPLAY=" + display}, timeout_ms);
}

}  // namespace zelca::x11test
