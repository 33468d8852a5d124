// Indexed PNG files of the graphics screen, through libpng.
#include "platform/png.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelca::platform {

namespace {

// libpng reports errors through a callback that must not return; it records
// the message here and jumps back to the setjmp in the caller.
struct PngError {
  char message[200] = {0};
};

void on_error(png_structp png, png_const_charp msg) {
  auto* err = static_cast<PngError*>(png_get_error_ptr(png));
  if (err) std::snprintf(err->message, sizeof err->message, "%s", msg ? msg : "libpng error");
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

bool fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

// Where the PNG writer's bytes go, and the reason the first failed write gave.
struct Sink {
  std::FILE* file = nullptr;
  int error = 0;
};

void on_write(png_structp png, png_bytep data, size_t n) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, n, sink->file) != n) {
    sink->error = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

void on_flush(png_structp png) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fflush(sink->file) != 0) {
    sink->error = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

// The work that may longjmp out is kept in functions with only trivially
// destructible locals, so no destructor is skipped by the jump.
bool write_rows(png_structp png, png_infop info, Sink* sink, const Screen& s) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, sink, on_write, on_flush);
  png_set_IHDR(png, info, Screen::kWidth, Screen::kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int k = 0; k < 16; ++k) {
    colours[k].red = expand6(s.palette[k][0] & 63);
    colours[k].green = expand6(s.palette[k][1] & 63);
    colours[k].blue = expand6(s.palette[k][2] & 63);
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  // The screen holds indices 0..15 only; anything else would point past the palette.
  png_byte row[Screen::kWidth];
  for (int y = 0; y < Screen::kHeight; ++y) {
    for (int x = 0; x < Screen::kWidth; ++x) row[x] = s.px[y][x] & 15;
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

struct ReadResult {
  png_uint_32 w = 0, h = 0;
  int color_type = 0, bit_depth = 0;
};

bool read_header(png_structp png, png_infop info, std::FILE* f, ReadResult* r) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_read_info(png, info);
  r->w = png_get_image_width(png, info);
  r->h = png_get_image_height(png, info);
  r->color_type = png_get_color_type(png, info);
  r->bit_depth = png_get_bit_depth(png, info);
  return true;
}

bool read_pixels(png_structp png, png_infop info, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_interlace_handling(png);
  png_set_packing(png);  // indices of 1, 2 or 4 bits widen to one byte each
  png_read_update_info(png, info);
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

// A file is written under a temporary name beside it and renamed into place
// when complete, so a failed write leaves the old file or none, never a
// partial one. A device or a pipe is written in place.
class FileTarget {
 public:
  explicit FileTarget(const std::string& path) : target_(path) {
    struct stat st {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) {
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) error_ = errno;
        return;
      }
      if (char* real = ::realpath(path.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
      }
      if (::access(target_.c_str(), W_OK) != 0) {
        error_ = errno;
        return;
      }
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    const size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string temp = dir + "/." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
      error_ = errno;
      return;
    }
    temp_ = temp;
    if (::fchmod(fd, mode) != 0 || (file_ = ::fdopen(fd, "wb")) == nullptr) {
      error_ = errno;
      ::close(fd);
    }
  }
  FileTarget(const FileTarget&) = delete;
  FileTarget& operator=(const FileTarget&) = delete;
  ~FileTarget() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }

  std::FILE* file() const { return file_; }
  int error() const { return error_; }

  // Closes the file and puts it in place; false, with error() set, on failure.
  bool commit() {
    errno = 0;
    bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0 && (temp_.empty() || ::fsync(::fileno(file_)) == 0);
    int e = errno;
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0 && ok) {
      ok = false;
      e = errno;
    }
    if (ok && !temp_.empty()) {
      ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
      e = errno;
      if (ok) temp_.clear();
    }
    if (!ok) error_ = e != 0 ? e : EIO;
    return ok;
  }

 private:
  std::string target_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

}  // namespace

bool write_png(const std::string& path, const Screen& s, std::string* error) {
  FileTarget out(path);
  if (out.file() == nullptr) return fail(error, std::strerror(out.error()));
  PngError err;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail(error, "out of memory for the PNG writer");
  }
  Sink sink;
  sink.file = out.file();
  const bool ok = write_rows(png, info, &sink, s);
  png_destroy_write_struct(&png, &info);
  if (!ok) return fail(error, sink.error != 0 ? std::strerror(sink.error) : err.message);
  if (!out.commit()) return fail(error, std::strerror(out.error()));
  return true;
}

bool read_png_indices(const std::string& path, std::vector<uint8_t>* indices, int* w, int* h,
                      std::vector<std::array<uint8_t, 3>>* palette, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(error, "cannot open " + path + ": " + std::strerror(errno));
  PngError err;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::fclose(f);
    return fail(error, "out of memory for the PNG reader");
  }
  ReadResult r;
  std::string problem;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  std::vector<std::array<uint8_t, 3>> colours;
  if (!read_header(png, info, f, &r)) {
    problem = std::string("not a readable PNG: ") + err.message;
  } else if (r.color_type != PNG_COLOR_TYPE_PALETTE) {
    problem = "not an indexed PNG";
  } else if (r.w == 0 || r.h == 0 || r.w > 65535 || r.h > 65535) {
    problem = "unsupported PNG size";
  } else {
    png_colorp plte = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &plte, &count) & PNG_INFO_PLTE) {
      for (int k = 0; k < count; ++k) colours.push_back({plte[k].red, plte[k].green, plte[k].blue});
    }
    pixels.resize(static_cast<size_t>(r.w) * r.h);
    rows.resize(r.h);
    for (png_uint_32 y = 0; y < r.h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * r.w;
    if (!read_pixels(png, info, rows.data())) problem = std::string("cannot read ") + path + ": " + err.message;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  if (!problem.empty()) return fail(error, problem);
  if (indices) *indices = std::move(pixels);
  if (w) *w = static_cast<int>(r.w);
  if (h) *h = static_cast<int>(r.h);
  if (palette) *palette = std::move(colours);
  return true;
}

}  // namespace zelca::platform
