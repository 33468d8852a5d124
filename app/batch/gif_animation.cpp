// The animated GIF of a run, through giflib.
#include "batch/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/golly_rule.h"
#include "platform/fatal_error.h"

namespace zelca::batch {

namespace {

// The colour map's entries: the Golly states, so the GIF shows a universe as
// Golly does.
constexpr int kColours = 4;

// Compressed bytes are passed on to the output file once this many wait.
constexpr size_t kFlushBytes = size_t{1} << 16;

}  // namespace

int DefaultGifScale(int rows, int cols) {
  const int side = std::max(1, std::max(rows, cols));
  return std::clamp(512 / side, 1, 8);
}

std::string GifFrameTooLarge(int rows, int cols, int scale) {
  const long long width = static_cast<long long>(cols) * scale;
  const long long height = static_cast<long long>(rows) * scale;
  if (width <= kGifMaxSide && height <= kGifMaxSide) return std::string();
  return "a frame of " + std::to_string(width) + " by " + std::to_string(height) + " pixels (" + std::to_string(scale) +
         " a cell) is larger than " + std::to_string(kGifMaxSide) + " by " + std::to_string(kGifMaxSide);
}

int GifDelayHundredths(int milliseconds) { return (milliseconds + 5) / 10; }

// giflib's encoder writing into a buffer that goes to the output file
// between giflib's calls, so that no exception passes through giflib.
struct GifAnimation::Writer {
  platform::OutputFile* out = nullptr;
  std::string name;
  GifFileType* gif = nullptr;
  std::string pending;
  bool short_of_memory = false;
  int width = 0, height = 0, scale = 1, delay = 0;
  std::vector<GifPixelType> line;

  static int Put(GifFileType* g, const GifByteType* data, int n) {
    auto* w = static_cast<Writer*>(g->UserData);
    try {
      w->pending.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      w->short_of_memory = true;
      return 0;
    }
    return n;
  }

  // A giflib call's failure: out of memory as such, anything else as a
  // write failure of the file.
  [[noreturn]] void Fail(int error) const {
    if (short_of_memory || error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    const char* why = GifErrorString(error);
    throw platform::FatalError{"cannot write " + name + ": " + (why != nullptr ? why : "giflib failed"),
                               platform::kExitOutputFailed};
  }
  void Check(int status) const {
    if (status == GIF_ERROR) Fail(gif->Error);
  }
  void Flush(bool all) {
    if (pending.empty() || (!all && pending.size() < kFlushBytes)) return;
    out->write(pending);
    pending.clear();
  }
};

GifAnimation::GifAnimation(platform::OutputFile* out, const std::string& name, int rows, int cols, int scale,
                           int delay_hundredths)
    : writer_(std::make_unique<Writer>()) {
  Writer& w = *writer_;
  w.out = out;
  w.name = name == "-" ? "standard output" : "'" + name + "'";
  w.width = cols * scale;
  w.height = rows * scale;
  w.scale = scale;
  w.delay = delay_hundredths;
  w.line.resize(static_cast<size_t>(w.width));
  int error = 0;
  w.gif = EGifOpen(&w, &Writer::Put, &error);
  if (w.gif == nullptr) w.Fail(error);
  // Frame delays and the loop are GIF89a's.
  EGifSetGifVersion(w.gif, true);
  GifColorType colours[kColours];
  for (int s = 0; s < kColours; ++s) {
    colours[s].Red = common::kGollyColours[s].red;
    colours[s].Green = common::kGollyColours[s].green;
    colours[s].Blue = common::kGollyColours[s].blue;
  }
  ColorMapObject* map = GifMakeMapObject(kColours, colours);
  if (map == nullptr) throw std::bad_alloc();
  const int status = EGifPutScreenDesc(w.gif, w.width, w.height, 8, common::kGollyDeadBorder, map);
  GifFreeMapObject(map);
  w.Check(status);
  // Played in a loop, for ever: the application block "NETSCAPE2.0" with a
  // loop count of 0.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForEver[] = {1, 0, 0};
  w.Check(EGifPutExtensionLeader(w.gif, APPLICATION_EXT_FUNC_CODE));
  w.Check(EGifPutExtensionBlock(w.gif, sizeof kLoopName, kLoopName));
  w.Check(EGifPutExtensionBlock(w.gif, sizeof kLoopForEver, kLoopForEver));
  w.Check(EGifPutExtensionTrailer(w.gif));
  w.Flush(false);
}

GifAnimation::~GifAnimation() {
  // Not finished: giflib's memory is freed; the output file is not put into
  // place by its owner.
  if (writer_ && writer_->gif != nullptr) {
    int error = 0;
    EGifCloseFile(writer_->gif, &error);
  }
}

void GifAnimation::AddFrame(const core::Universe& u) {
  Writer& w = *writer_;
  if (static_cast<long long>(u.rows()) * w.scale != w.height || static_cast<long long>(u.cols()) * w.scale != w.width) {
    throw std::logic_error("GifAnimation::AddFrame: a frame of another size");
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = w.delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  const size_t n = EGifGCBToExtension(&control, block);
  w.Check(EGifPutExtension(w.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block));
  w.Check(EGifPutImageDesc(w.gif, 0, 0, w.width, w.height, false, nullptr));
  const int rows = u.rows(), cols = u.cols();
  for (int v = 0; v < rows; ++v) {
    const uint64_t* words = u.Row(v);
    for (int h = 0; h < cols; ++h) {
      const bool live = ((words[h >> 6] >> (h & 63)) & 1) != 0;
      const auto state = static_cast<GifPixelType>(common::GollyCellState(live, v, h, rows, cols, u.topology()));
      std::fill_n(w.line.begin() + static_cast<ptrdiff_t>(h) * w.scale, w.scale, state);
    }
    for (int k = 0; k < w.scale; ++k) {
      w.Check(EGifPutLine(w.gif, w.line.data(), w.width));
      w.Flush(false);
    }
  }
}

void GifAnimation::Finish() {
  Writer& w = *writer_;
  int error = 0;
  const int status = EGifCloseFile(w.gif, &error);
  w.gif = nullptr;  // freed, also on failure
  if (status == GIF_ERROR) w.Fail(error);
  w.Flush(true);
}

}  // namespace zelca::batch
