// Indexed PNG files of the graphics screen, through libpng.
#include "platform/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/output_file.h"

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

// Where the PNG writer's bytes go: memory, written out whole afterwards.
void on_write(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

void on_flush(png_structp) {}

// The work that may longjmp out is kept in functions with only trivially
// destructible locals, so no destructor is skipped by the jump.
bool write_indexed(png_structp png, png_infop info, std::string* out, const Screen& s) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, on_write, on_flush);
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

bool write_rgb(png_structp png, png_infop info, std::string* out, int w, int h, const uint8_t* rgb) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, on_write, on_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * w * 3);
  png_write_end(png, nullptr);
  return true;
}

// Where the PNG reader's bytes come from: memory.
struct Source {
  const std::string* bytes = nullptr;
  size_t pos = 0;
};

void on_read(png_structp png, png_bytep data, size_t n) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (src->pos + n > src->bytes->size()) png_error(png, "truncated");
  std::memcpy(data, src->bytes->data() + src->pos, n);
  src->pos += n;
}

bool read_rgb_header(png_structp png, png_infop info, Source* src, png_uint_32* w, png_uint_32* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, src, on_read);
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  // Every kind of PNG as 8-bit RGB: palettes and grey expanded, 16 bits
  // cut, alpha dropped.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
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

bool read_rgb_rows(png_structp png, png_infop info, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// Encodes a PNG into *out with write(png, info, out), one of the writers above.
template <class Write>
bool encode(std::string* out, std::string* error, Write write) {
  PngError err;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail(error, "out of memory for the PNG writer");
  }
  out->clear();
  const bool ok = write(png, info, out);
  png_destroy_write_struct(&png, &info);
  if (!ok) return fail(error, err.message);
  return true;
}

}  // namespace

bool write_png(const std::string& path, const Screen& s, std::string* error) {
  std::string bytes;
  if (!encode(&bytes, error,
              [&s](png_structp png, png_infop info, std::string* out) { return write_indexed(png, info, out, s); })) {
    return false;
  }
  try {
    write_file_atomic(path, bytes);
  } catch (const FatalError& e) {
    // The reason alone: the caller names the file.
    const std::string prefix = "cannot write '" + path + "': ";
    return fail(error, e.message.compare(0, prefix.size(), prefix) == 0 ? e.message.substr(prefix.size()) : e.message);
  }
  return true;
}

bool encode_rgb_png(int w, int h, const std::vector<uint8_t>& rgb, std::string* out, std::string* error) {
  if (w <= 0 || h <= 0 || rgb.size() != static_cast<size_t>(w) * h * 3) return fail(error, "no picture to encode");
  return encode(out, error, [&](png_structp png, png_infop info, std::string* bytes) {
    return write_rgb(png, info, bytes, w, h, rgb.data());
  });
}

bool decode_rgb_png(const std::string& bytes, int* w, int* h, std::vector<uint8_t>* rgb, std::string* error) {
  PngError err;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail(error, "out of memory for the PNG reader");
  }
  Source src;
  src.bytes = &bytes;
  png_uint_32 pw = 0, ph = 0;
  std::string problem;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  if (!read_rgb_header(png, info, &src, &pw, &ph)) {
    problem = std::string("not a readable PNG: ") + err.message;
  } else if (pw == 0 || ph == 0 || pw > 65535 || ph > 65535 || png_get_rowbytes(png, info) != size_t{pw} * 3) {
    problem = "unsupported PNG size";
  } else {
    pixels.resize(static_cast<size_t>(pw) * ph * 3);
    rows.resize(ph);
    for (png_uint_32 y = 0; y < ph; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * pw * 3;
    if (!read_rgb_rows(png, info, rows.data())) problem = std::string("not a readable PNG: ") + err.message;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!problem.empty()) return fail(error, problem);
  *w = static_cast<int>(pw);
  *h = static_cast<int>(ph);
  *rgb = std::move(pixels);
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
