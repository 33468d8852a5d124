// Whole files in and out: PNG through libpng, and outputs written beside
// the file and renamed into place when complete.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "atlas.h"
#include "output.h"

namespace zelca::atlas {

namespace {

struct PngBuffer {
  std::string out;
  const std::string* in = nullptr;
  size_t pos = 0;
};

void WriteData(png_structp png, png_bytep data, png_size_t n) {
  static_cast<PngBuffer*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), n);
}
void FlushData(png_structp) {}
void ReadData(png_structp png, png_bytep data, png_size_t n) {
  auto* b = static_cast<PngBuffer*>(png_get_io_ptr(png));
  if (b->pos + n > b->in->size()) png_error(png, "truncated");
  std::memcpy(data, b->in->data() + b->pos, n);
  b->pos += n;
}
// libpng reports through these; the messages are not printed.
void OnPngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

std::string EncodePng(const Picture& p) {
  PngBuffer buf;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    throw OutputError{"cannot encode the map: out of memory"};
  }
  std::vector<png_bytep> rows(static_cast<size_t>(p.height));
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw OutputError{"cannot encode the map"};
  }
  png_set_write_fn(png, &buf, WriteData, FlushData);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  for (int y = 0; y < p.height; ++y) { rows[y] = const_cast<png_bytep>(&p.rgb[static_cast<size_t>(y) * p.width * 3]); }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return buf.out;
}

Picture DecodePng(const std::string& bytes) {
  PngBuffer buf;
  buf.in = &bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw InputError{"cannot decode PNG: out of memory"};
  }
  Picture p;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw InputError{"not a readable PNG"};
  }
  png_set_read_fn(png, &buf, ReadData);
  png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND, nullptr);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  const int channels = png_get_channels(png, info);
  png_bytepp rows = png_get_rows(png, info);
  p.width = static_cast<int>(w);
  p.height = static_cast<int>(h);
  p.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (png_uint_32 y = 0; y < h; ++y)
    for (png_uint_32 x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) p.rgb[(y * w + x) * 3 + c] = rows[y][x * channels + (channels >= 3 ? c : 0)];
  png_destroy_read_struct(&png, &info, nullptr);
  return p;
}

void WriteFileAtomic(const std::string& path, const std::string& data) {
  try {
    batch::Output out(path);
    out.Write(data);
    out.Commit();
  } catch (const batch::OutputError& e) { throw OutputError{e.message}; }
}

void MakeFolder(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    const int e = errno;
    throw OutputError{"cannot make the folder '" + dir + "': " + std::strerror(e)};
  }
  struct stat sb {};
  if (::stat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) {
    throw OutputError{"cannot write into '" + dir + "': not a folder"};
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    const int e = errno;
    throw OutputError{"cannot write into '" + dir + "': " + std::strerror(e)};
  }
}

std::string ReadFileText(const std::string& path) {
  // A part of an atlas has at most 65536 lines of about 80 characters. An
  // endless or huge input (a device, a wrong file) is refused once it has
  // passed this, instead of filling memory.
  constexpr size_t kLimit = size_t{64} << 20;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw InputError{"cannot read '" + path + "': " + std::strerror(errno)};
  std::string text;
  char buf[65536];
  size_t n = 0;
  errno = 0;
  while (text.size() <= kLimit && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  const int e = errno;
  std::fclose(f);
  if (failed) throw InputError{"cannot read '" + path + "': " + (e != 0 ? std::strerror(e) : "read error")};
  if (text.size() > kLimit) throw InputError{"'" + path + "' is larger than 64 MB: not a part of an atlas"};
  return text;
}

}  // namespace zelca::atlas
