// zelca-batch's animated GIF, decoded back with giflib: its frames are the
// generations asked for, each pixel the cell of the universe that -o gives
// at that generation, in the colours of the Golly states; and the sizes,
// delays and defaults of the animation's options.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch/gif_animation.h"
#include "common/golly_rule.h"
#include "program_run.h"

namespace zelca {
namespace {

using Result = test::ProgramResult;

struct Frame {
  int delay = -1;                       // hundredths of a second
  std::vector<std::vector<int>> state;  // [y][x]: the Golly state its colour shows, -1: another colour
};

struct Animation {
  int width = 0, height = 0;
  bool loops = false;  // "NETSCAPE2.0" with a loop count of 0
  std::vector<Frame> frames;
};

int StateOf(const GifColorType& c) {
  for (int s = 0; s < 4; ++s) {
    const common::GollyColour& g = common::kGollyColours[s];
    if (c.Red == g.red && c.Green == g.green && c.Blue == g.blue) return s;
  }
  return -1;
}

// The whole GIF through giflib's reader.
Animation Decode(const std::string& path) {
  Animation a;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << path << ": " << GifErrorString(error);
    return a;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return a;
  }
  a.width = gif->SWidth;
  a.height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& name = image.ExtensionBlocks[e];
      const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
      if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
          std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1 &&
          data.Bytes[1] == 0 && data.Bytes[2] == 0) {
        a.loops = true;
      }
    }
    Frame f;
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) f.delay = control.DelayTime;
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    EXPECT_EQ(image.ImageDesc.Left, 0);
    EXPECT_EQ(image.ImageDesc.Top, 0);
    EXPECT_EQ(image.ImageDesc.Width, a.width);
    EXPECT_EQ(image.ImageDesc.Height, a.height);
    f.state.assign(static_cast<size_t>(a.height), std::vector<int>(static_cast<size_t>(a.width), -1));
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const int index =
            image.RasterBits[static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)];
        if (map != nullptr && index < map->ColorCount) f.state[y][x] = StateOf(map->Colors[index]);
      }
    a.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return a;
}

// The live cells of a plain bitmap as zelca-batch writes it.
std::vector<std::string> PbmRows(const std::string& text) {
  std::istringstream in(text);
  std::string magic;
  int cols = 0, rows = 0;
  in >> magic >> cols >> rows;
  EXPECT_EQ(magic, "P1");
  std::vector<std::string> out(static_cast<size_t>(rows));
  for (std::string& row : out) in >> row;
  return out;
}

class GifTest : public test::TempDirTest {
 protected:
  Result Run(const std::vector<std::string>& args) const { return RunProgram(ZELCA_BATCH_EXE, args); }
};

TEST_F(GifTest, FramesAreTheGenerationsAndPixelsTheirCells) {
  struct Case {
    int rows, cols;
    int generations;
    std::vector<std::string> options;  // besides --gif
    std::vector<int> shown;            // the generations of the frames
    int scale;
    int delay;
    const char* topology = "bounded";
  };
  const Case cases[] = {
      {9, 11, 7, {"--gif-every", "3", "--gif-scale", "2", "--gif-delay", "250"}, {0, 3, 6, 7}, 2, 25},
      // Defaults: every generation, 100 ms, the largest scale to 8 that fits 512 pixels.
      {6, 5, 3, {}, {0, 1, 2, 3}, 8, 10},
      {100, 70, 2, {"--gif-delay", "24"}, {0, 1, 2}, 5, 2},
      // More generations a frame than the run: the start and the end.
      {4, 4, 5, {"--gif-every", "100", "--gif-scale", "1"}, {0, 5}, 1, 10},
      {8, 3, 0, {"--gif-scale", "3"}, {0}, 3, 10},
      // No interior: every cell is a border cell.
      {2, 1, 1, {}, {0, 1}, 8, 10},
      // A torus has no border: every cell black or white.
      {7, 9, 4, {"--gif-scale", "2"}, {0, 1, 2, 3, 4}, 2, 10, "torus"},
      {1, 1, 2, {}, {0, 1, 2}, 8, 10, "torus"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> run{std::to_string(c.rows),
                                       std::to_string(c.cols),
                                       "-r",
                                       "40000",
                                       "-s",
                                       "p=0.40",
                                       "--seed",
                                       "11",
                                       "--topology",
                                       c.topology};
    const core::Topology topology =
        std::string(c.topology) == "torus" ? core::Topology::kTorus : core::Topology::kBounded;
    std::vector<std::string> args = run;
    args.insert(args.end(), {"-g", std::to_string(c.generations), "--gif", Path("a.gif"), "-o", "/dev/null"});
    args.insert(args.end(), c.options.begin(), c.options.end());
    const std::string what = std::to_string(c.rows) + "x" + std::to_string(c.cols) + " -g " +
                             std::to_string(c.generations) + " " + c.topology;
    const Result r = Run(args);
    ASSERT_EQ(r.code, 0) << what << ": " << r.err;
    EXPECT_EQ(r.err, "") << what;
    const Animation a = Decode(Path("a.gif"));
    EXPECT_EQ(a.width, c.cols * c.scale) << what;
    EXPECT_EQ(a.height, c.rows * c.scale) << what;
    EXPECT_TRUE(a.loops) << what;
    ASSERT_EQ(a.frames.size(), c.shown.size()) << what;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      SCOPED_TRACE(what + ", frame " + std::to_string(i));
      std::vector<std::string> at = run;
      at.insert(at.end(), {"-g", std::to_string(c.shown[i]), "-f", "pbm"});
      const std::vector<std::string> live = PbmRows(Run(at).out);
      ASSERT_EQ(live.size(), static_cast<size_t>(c.rows));
      const Frame& f = a.frames[i];
      EXPECT_EQ(f.delay, c.delay);
      int wrong = 0;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
          const int v = y / c.scale, h = x / c.scale;
          const bool on = live[static_cast<size_t>(v)][static_cast<size_t>(h)] == '1';
          const int want = common::GollyCellState(on, v, h, c.rows, c.cols, topology);
          if (f.state[y][x] != want && wrong++ < 3) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") of cell (" << v << ", " << h << "): state "
                          << f.state[y][x] << ", not " << want;
          }
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(GifTest, ScalesDelaysAndFrameLimits) {
  EXPECT_EQ(batch::DefaultGifScale(158, 158), 3);
  EXPECT_EQ(batch::DefaultGifScale(32, 32), 8);
  EXPECT_EQ(batch::DefaultGifScale(1, 1), 8);
  EXPECT_EQ(batch::DefaultGifScale(100, 7), 5);
  EXPECT_EQ(batch::DefaultGifScale(5000, 7), 1);
  EXPECT_EQ(batch::GifDelayHundredths(20), 2);
  EXPECT_EQ(batch::GifDelayHundredths(24), 2);
  EXPECT_EQ(batch::GifDelayHundredths(25), 3);
  EXPECT_EQ(batch::GifDelayHundredths(655350), 65535);
  EXPECT_EQ(batch::GifFrameTooLarge(158, 158, 25), "");
  EXPECT_EQ(batch::GifFrameTooLarge(4096, 1, 1), "");
  EXPECT_EQ(batch::GifFrameTooLarge(158, 10, 26),
            "a frame of 260 by 4108 pixels (26 a cell) is larger than 4096 by 4096");
  EXPECT_EQ(batch::GifFrameTooLarge(1, 100000, 64),
            "a frame of 6400000 by 64 pixels (64 a cell) is larger than 4096 by 4096");
}

TEST_F(GifTest, BadAnimationOptionsAreOneLineErrorsBeforeAnyFile) {
  const std::string gif = Path("a.gif");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--gif", ""}, "zelca-batch: --gif: empty file name\n"},
      {{"--gif", gif, "--gif-scale", "0"},
       "zelca-batch: --gif-scale: '0' is not a number of pixels a cell from 1 to 64\n"},
      {{"--gif", gif, "--gif-scale", "65"},
       "zelca-batch: --gif-scale: '65' is not a number of pixels a cell from 1 to 64\n"},
      {{"158", "100", "--gif", gif, "--gif-scale", "26"},
       "zelca-batch: --gif-scale: a frame of 2600 by 4108 pixels (26 a cell) is larger than 4096 by 4096\n"},
      {{"--gif", gif, "--gif-every", "0"},
       "zelca-batch: --gif-every: '0' is not a number of generations a frame (1 or more)\n"},
      {{"--gif", gif, "--gif-delay", "19"},
       "zelca-batch: --gif-delay: '19' is not a frame time in milliseconds from 20 to 655350\n"},
      {{"--gif", gif, "--gif-delay", "655351"},
       "zelca-batch: --gif-delay: '655351' is not a frame time in milliseconds from 20 to 655350\n"},
      {{"--gif-scale", "2"}, "zelca-batch: --gif-scale: no animation to apply it to (--gif FILE)\n"},
      {{"--gif-every=5", "-g", "9"}, "zelca-batch: --gif-every: no animation to apply it to (--gif FILE)\n"},
      {{"--gif", "-"}, "zelca-batch: the output (standard output) and the GIF (standard output) are the same file\n"},
      {{"--gif", gif, "-o", gif},
       "zelca-batch: the output ('" + gif + "') and the GIF ('" + gif + "') are the same file\n"},
      {{"--gif", gif, "--trace", gif, "-o", "/dev/null"},
       "zelca-batch: the trace ('" + gif + "') and the GIF ('" + gif + "') are the same file\n"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += " " + a;
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, 2) << what;
    EXPECT_EQ(r.err, c.message) << what;
    EXPECT_FALSE(std::filesystem::exists(gif)) << what;
  }
  // Help and the version need no animation.
  EXPECT_EQ(Run({"--gif-delay", "50", "--version"}).code, 0);
}

TEST_F(GifTest, AGifToAFullDiskIsAnOutputFailure) {
  const Result r = Run({"9", "9", "-g", "3", "--gif", "/dev/full", "-o", "/dev/null"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "zelca-batch: cannot write '/dev/full': No space left on device\n");
}

// An interrupted run leaves the GIF that was there before, or none; so does
// one whose GIF cannot be written to its end (the shell's file size limit of
// 512 bytes stands in for a full disk).
TEST_F(GifTest, AnInterruptedOrFailedRunLeavesTheOldGifOrNone) {
  test::WriteFile(Path("old.gif"), "old");
  for (const std::string name : {"old.gif", "new.gif"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::signal(SIGINT, SIG_DFL);
      const std::string gif = Path(name);
      ::execl(ZELCA_BATCH_EXE, ZELCA_BATCH_EXE, "8", "8", "-g", "1000000000000", "--gif-every", "1000", "--gif",
              gif.c_str(), "-o", "/dev/null", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    auto entries = [this] {
      size_t n = 0;
      for (const auto& e : std::filesystem::directory_iterator(dir_)) n += e.path().filename() != "stderr";
      return n;
    };
    for (int i = 0; i < 5000 && entries() < 2; ++i) ::usleep(1000);  // the temporary file beside old.gif
    EXPECT_EQ(entries(), 2u) << name;
    ::usleep(20000);
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << name;
    EXPECT_EQ(entries(), 1u) << name;
    EXPECT_EQ(test::ReadFile(Path("old.gif")), "old") << name;
  }
  for (const std::string name : {"old.gif", "new.gif"}) {
    const std::string cmd = "ulimit -f 1; exec " + test::ShellQuote(ZELCA_BATCH_EXE) +
                            " 158 158 -s random --seed 1 -g 20 -o /dev/null --gif " + test::ShellQuote(Path(name)) +
                            " 2>" + test::ShellQuote(Path("stderr"));
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), 1) << name;
    EXPECT_EQ(test::ReadFile(Path("stderr")), "zelca-batch: cannot write '" + Path(name) + "': File too large\n");
    EXPECT_EQ(test::ReadFile(Path("old.gif")), "old") << name;
    EXPECT_FALSE(std::filesystem::exists(Path("new.gif"))) << name;
  }
}

}  // namespace
}  // namespace zelca
