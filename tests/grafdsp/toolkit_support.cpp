#include "toolkit_support.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "int1_3/mouse.h"
#include "mouse_driver.h"
#include "platform/graphics.h"
#include "platform/runtime.h"

namespace zelca::test {

Snapshot snap() {
  Snapshot s;
  s.px.assign(&platform::g_screen.px[0][0], &platform::g_screen.px[0][0] + 640 * 480);
  return s;
}

void fill_screen(uint8_t colour) { std::memset(platform::g_screen.px, colour, sizeof platform::g_screen.px); }

void fill_pattern() {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) platform::g_screen.px[y][x] = static_cast<uint8_t>((x + 3 * y) % 13 + 2);
}

int differences(const Snapshot& a, const Snapshot& b, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

Image read_png(const std::string& path) {
  Image out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb = std::move(buffer);
  return out;
}

int index_at(const Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
  const uint8_t* p = image.at(x, y);
  for (int k = 0; k < 16; ++k) {
    const uint8_t* c = platform::g_screen.palette[k];
    if (platform::expand6(c[0]) == p[0] && platform::expand6(c[1]) == p[1] && platform::expand6(c[2]) == p[2]) return k;
  }
  return -1;
}

void Toolkit::Open(const std::string& script) {
  platform::Config config;
  config.backend = platform::BackendKind::Headless;
  config.script_text = script;
  std::string error;
  int exit_code = 0;
  ASSERT_TRUE(platform::start(config, &error, &exit_code)) << error;
  ASSERT_EQ(INIT_MOUSE(), 0);
  registerbgidriver(egavga_driver);
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  MOUSE_LIMITS(0, 0, 639, 479);
  MOUSECURSOR(1);
}

void Toolkit::TearDown() { platform::stop(); }

int Toolkit::cursor() { return platform::g_mouse.cursor; }

}  // namespace zelca::test
