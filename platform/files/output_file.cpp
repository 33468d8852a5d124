// Output files written under a temporary name and renamed into place.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zelca::platform {

namespace {

// The temporary files being written, for the signal handler: a name is
// complete before its slot is marked used, and unmarked before it changes.
constexpr int kSlots = 16;
char g_temp_names[kSlots][PATH_MAX];
volatile std::sig_atomic_t g_temp_used[kSlots] = {};

int RegisterTemp(const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (g_temp_used[i]) continue;
    std::memcpy(g_temp_names[i], name.c_str(), name.size() + 1);
    g_temp_used[i] = 1;
    return i;
  }
  return -1;
}

void UnregisterTemp(int slot) {
  if (slot >= 0) g_temp_used[slot] = 0;
}

void OnEndingSignal(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (g_temp_used[i]) ::unlink(g_temp_names[i]);
  // The signal is blocked while its handler runs: it ends the process as
  // soon as the handler returns.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string r = real;
  std::free(real);
  return r;
}

bool IsStandardOutput(const struct stat& st) {
  struct stat out {};
  return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

// Where an output name leads: the file itself when it exists, else the
// absolute name it would get.
struct Place {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  bool null_device = false;
  std::string path;
};

Place Locate(const std::string& name) {
  Place p;
  struct stat st {};
  const int r = name == "-" ? ::fstat(STDOUT_FILENO, &st) : ::stat(name.c_str(), &st);
  if (r == 0) {
    p.exists = true;
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    p.null_device = S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
  } else {
    p.path = name == "-" ? name : RealPath(DirectoryOf(name)) + "/" + BaseOf(name);
  }
  return p;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool same_output(const std::string& a, const std::string& b) {
  const Place pa = Locate(a), pb = Locate(b);
  if (pa.exists != pb.exists) return false;
  if (!pa.exists) return pa.path == pb.path;
  return pa.dev == pb.dev && pa.ino == pb.ino && !pa.null_device;
}

void prepare_output_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = OnEndingSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    // A signal ignored by whoever started the program stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

OutputFile::OutputFile(const std::string& path) {
  if (path == "-") {
    file_ = stdout;
    name_ = "standard output";
    return;
  }
  name_ = "'" + path + "'";
  struct stat st {};
  mode_t mode = 0;
  bool in_place = false;
  if (::stat(path.c_str(), &st) == 0) {
    // A device, a pipe or standard output under another name: there is no
    // file to replace.
    in_place = !S_ISREG(st.st_mode) || IsStandardOutput(st);
    if (!in_place) {
      target_ = RealPath(path);  // through links, to the file itself
      if (::access(target_.c_str(), W_OK) != 0) fail(errno);
      mode = st.st_mode & 07777;
    }
  } else {
    struct stat link {};
    in_place = errno != ENOENT || ::lstat(path.c_str(), &link) == 0;  // opening reports why
    target_ = path;
    mode = NewFileMode();
  }
  if (in_place) {
    target_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) fail(errno);
    return;
  }
  std::string temp = DirectoryOf(target_) + "/." + BaseOf(target_) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) fail(errno);
  temp_ = temp;
  slot_ = RegisterTemp(temp_);
  if (::fchmod(fd, mode) != 0 || (file_ = ::fdopen(fd, "wb")) == nullptr) {
    const int e = errno;
    ::close(fd);
    fail(e);
  }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::write(const std::string& s) { write(s.data(), s.size()); }

void OutputFile::write(const void* data, size_t n) {
  errno = 0;
  if (n > 0 && std::fwrite(data, 1, n, file_) != n) fail(errno);
}

void OutputFile::commit() {
  finish();
  place();
}

void OutputFile::finish() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) fail(errno);
  if (file_ == stdout) return;
  if (!temp_.empty() && ::fsync(::fileno(file_)) != 0) fail(errno);
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) fail(errno);
}

void OutputFile::place() {
  if (temp_.empty()) return;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  UnregisterTemp(slot_);
  slot_ = -1;
  temp_.clear();
}

void OutputFile::discard() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    UnregisterTemp(slot_);
    slot_ = -1;
    temp_.clear();
  }
}

void OutputFile::fail(int error) {
  discard();
  throw FatalError{"cannot write " + name_ + ": " + (error != 0 ? std::strerror(error) : "write error"),
                   kExitOutputFailed};
}

void write_file_atomic(const std::string& path, const std::string& data) {
  OutputFile out(path);
  out.write(data);
  out.commit();
}

void write_files_atomic(const std::vector<NamedContent>& files) {
  std::vector<std::unique_ptr<OutputFile>> outs;
  for (const NamedContent& f : files) {
    outs.push_back(std::make_unique<OutputFile>(f.path));
    outs.back()->write(f.data);
    outs.back()->finish();
  }
  for (auto& out : outs) out->place();
}

}  // namespace zelca::platform
