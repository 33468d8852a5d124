#include <algorithm>

#include "platform/screen.h"
#include "sdl_window.h"

namespace zelca::platform {

int fit_scale(int requested, int width, int height) {
  const int largest = std::max(std::min(width / Screen::kWidth, height / Screen::kHeight), 1);
  return requested >= 1 ? std::min(requested, largest) : largest;
}

}  // namespace zelca::platform
