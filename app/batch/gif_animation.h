#pragma once
// An animated GIF of a run: one frame for each generation shown, each cell a
// square of pixels in the colours Golly shows our states in (golly_rule.h):
// live cells white, dead cells black, the border of a bounded universe grey
// (amber where it is live, only in a start configuration); a torus has no
// border. Written through giflib as it goes,
// into an output file that is put into place only when it is complete, so
// memory stays at one frame row and some compressed bytes whatever the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/universe.h"
#include "platform/output_file.h"

namespace zelca::batch {

// The largest frame side in pixels: a frame row is held in memory, and a
// frame of 4096 by 4096 pixels is already far beyond any screen.
inline constexpr int kGifMaxSide = 4096;
// The largest scale that may be asked for, in pixels a cell.
inline constexpr int kGifMaxScale = 64;

// The scale a universe gets without --gif-scale: the largest of 1 to 8
// pixels a cell whose frame is at most 512 pixels a side (at least 1).
int DefaultGifScale(int rows, int cols);

// Empty when a frame of rows by cols cells at scale pixels a cell fits
// kGifMaxSide; else why not, naming the frame's size and the limit.
std::string GifFrameTooLarge(int rows, int cols, int scale);

// A delay given in milliseconds as the GIF holds it, in hundredths of a
// second, rounded to the nearest (25 ms is 3, 24 ms is 2).
int GifDelayHundredths(int milliseconds);

class GifAnimation {
 public:
  // Frames of rows by cols cells at scale pixels a cell (GifFrameTooLarge
  // empty), each shown delay_hundredths, played in a loop; the GIF goes to
  // *out (named name in messages, "-" standard output), which the caller
  // commits after Finish. A failure of giflib throws platform::FatalError
  // (exit code 1) naming the file; running out of memory std::bad_alloc.
  GifAnimation(platform::OutputFile* out, const std::string& name, int rows, int cols, int scale, int delay_hundredths);
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;
  ~GifAnimation();

  // Adds the frame of one generation: a universe of the size given above,
  // its border (when bounded) in the border's colours.
  void AddFrame(const core::Universe& u);
  // Ends the GIF; *out then holds all of it.
  void Finish();

 private:
  struct Writer;
  std::unique_ptr<Writer> writer_;
};

}  // namespace zelca::batch
