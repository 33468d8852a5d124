// Screenshots as indexed PNG files.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "graphics_fixture.h"
#include "platform/png.h"

namespace zelca::test {
namespace {

using platform::g_screen;

class Png : public GraphicsTest {
 protected:
  std::string path(const char* name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two checkouts' test runs on one machine apart.
    return (std::filesystem::temp_directory_path() /
            ("zelca_graphics_" + std::to_string(::getpid()) + "_" + info->name() + "_" + name))
        .string();
  }
};

TEST_F(Png, RoundTripKeepsEveryIndexAndTheExactPalette) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) g_screen.px[y][x] = static_cast<uint8_t>((x / 3 + y * 5) & 15);
  setrgbpalette(0, 0, 0, 0);
  setrgbpalette(1, 55, 63, 55);
  setrgbpalette(2, 31, 41, 31);
  setrgbpalette(3, 12, 28, 12);
  const std::string file = path("screen.png");
  std::string error;
  ASSERT_TRUE(platform::write_png(file, g_screen, &error)) << error;

  std::vector<uint8_t> indices;
  std::vector<std::array<uint8_t, 3>> palette;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::read_png_indices(file, &indices, &w, &h, &palette, &error)) << error;
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  ASSERT_EQ(indices.size(), 640u * 480u);
  EXPECT_EQ(std::memcmp(indices.data(), g_screen.px, indices.size()), 0);
  ASSERT_EQ(palette.size(), 16u);
  for (int k = 0; k < 16; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(palette[k][c], platform::expand6(g_screen.palette[k][c])) << k << "," << c;
  EXPECT_EQ(palette[1], (std::array<uint8_t, 3>{223, 255, 223}));
  EXPECT_EQ(palette[15], (std::array<uint8_t, 3>{255, 255, 255}));
  std::filesystem::remove(file);
}

TEST_F(Png, FailuresAreReportedWithAReason) {
  std::string error;
  EXPECT_FALSE(platform::write_png("/nonexistent-dir/x.png", g_screen, &error));
  EXPECT_EQ(error, "No such file or directory");  // the caller names the file
  EXPECT_FALSE(platform::write_png("/dev/full", g_screen, &error));
  EXPECT_EQ(error, "No space left on device");

  std::vector<uint8_t> indices;
  int w = 0, h = 0;
  error.clear();
  EXPECT_FALSE(platform::read_png_indices("/nonexistent-dir/x.png", &indices, &w, &h, nullptr, &error));
  EXPECT_FALSE(error.empty());

  const std::string junk = path("junk.png");
  std::ofstream(junk) << "this is not a PNG file at all";
  error.clear();
  EXPECT_FALSE(platform::read_png_indices(junk, &indices, &w, &h, nullptr, &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove(junk);

  // A PNG cut short after its header.
  const std::string file = path("full.png");
  ASSERT_TRUE(platform::write_png(file, g_screen, &error)) << error;
  const auto size = std::filesystem::file_size(file);
  std::filesystem::resize_file(file, size / 2 > 100 ? 100 : size / 2);
  error.clear();
  EXPECT_FALSE(platform::read_png_indices(file, &indices, &w, &h, nullptr, &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove(file);
}

// Writes both files with the file size limit below a screenshot's size (it
// stands in for a full disk); exits 0 when both writes failed as they should.
[[noreturn]] void WriteBothOverTheLimit(const std::string& fresh, const std::string& old) {
  struct rlimit limit {};
  limit.rlim_cur = limit.rlim_max = 1000;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, SIG_IGN);
  std::string error;
  if (platform::write_png(fresh, g_screen, &error) || error != "File too large") std::_Exit(1);
  if (platform::write_png(old, g_screen, &error) || error != "File too large") std::_Exit(1);
  std::_Exit(0);
}

// A regular file that cannot be written to its end leaves the old file as it
// was, or no file.
TEST_F(Png, AFailedWriteLeavesTheOldFileOrNone) {
  const std::string fresh = path("fresh.png"), old = path("old.png");
  std::filesystem::remove(fresh);
  std::ofstream(old) << "old";
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) g_screen.px[y][x] = static_cast<uint8_t>((x * 7 + y * 13 + x * y) & 15);
  EXPECT_EXIT(WriteBothOverTheLimit(fresh, old), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(fresh));
  std::ifstream in(old);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  // Nor a temporary file beside them.
  const std::string ours = std::filesystem::path(path("")).filename().string();
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(old).parent_path())) {
    if (e.path() == old) continue;
    EXPECT_EQ(e.path().filename().string().find(ours), std::string::npos) << e.path();
  }
  std::filesystem::remove(old);
}

}  // namespace
}  // namespace zelca::test
