// Random headless scripts for monkey runs.
#include "monkey_script.h"

#include <random>

namespace zelca::test {

namespace {

struct Rect {
  int x0, y0, x1, y1;
};

// The desk's buttons (but "Quit"), the slider's track and the universe.
constexpr Rect kTargets[] = {
    {10, 405, 40, 425},    // W-
    {342, 405, 372, 425},  // W+
    {402, 390, 440, 410},  // New
    {14, 365, 110, 385},   // Start gen >
    {304, 365, 360, 385},  // Window
    {64, 405, 330, 425},   // the slider
    {402, 428, 580, 448},  // Activate 65536 rules
    {0, 0, 320, 330},      // the universe and the trace
};
// Where the dialogs and the start menu open.
constexpr Rect kDialogs = {100, 120, 540, 460};
// "Quit" and a margin round it.
constexpr Rect kQuit = {0, 0, 70, 35};

bool Inside(const Rect& r, int x, int y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

class Monkey {
 public:
  explicit Monkey(uint32_t seed) : rng_(seed) {}

  std::string Run(int events) {
    for (int i = 0; i < events; ++i) Event();
    // Every button let go before the end.
    out_ += "up left\nup right\nup middle\n";
    return out_;
  }

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void Point(int* x, int* y) {
    for (;;) {
      const int k = Uniform(0, 99);
      Rect r{0, 0, 639, 479};
      if (k < 50) r = kTargets[Uniform(0, static_cast<int>(std::size(kTargets)) - 1)];
      else if (k < 80) r = kDialogs;
      *x = Uniform(r.x0, r.x1);
      *y = Uniform(r.y0, r.y1);
      if (!Inside(kQuit, *x, *y)) return;
    }
  }

  const char* Button() {
    const int k = Uniform(0, 19);
    return k < 14 ? "left" : k < 19 ? "right" : "middle";
  }

  void Move() {
    int x = 0, y = 0;
    Point(&x, &y);
    out_ += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }

  void Wait() {
    const int k = Uniform(0, 9);
    if (k < 6) out_ += "wait " + std::to_string(Uniform(1, 40)) + " polls\n";
    else out_ += "wait " + std::to_string(Uniform(1, 5)) + " ms\n";
  }

  void Event() {
    const int k = Uniform(0, 99);
    if (k < 35) {
      Move();
    } else if (k < 55) {
      Move();
      out_ += std::string("click ") + Button() + "\n";
    } else if (k < 65) {
      out_ += std::string("down ") + Button() + "\n";
    } else if (k < 75) {
      out_ += std::string("up ") + Button() + "\n";
    } else if (k < 90) {
      // A drag: press, a few moves, release.
      const char* b = Button();
      Move();
      out_ += std::string("down ") + b + "\n";
      for (int n = Uniform(1, 6); n > 0; --n) Move();
      out_ += std::string("up ") + b + "\n";
    } else {
      Wait();
    }
  }

  std::mt19937 rng_;
  std::string out_;
};

}  // namespace

std::string MonkeyScript(uint32_t seed, int events) { return Monkey(seed).Run(events); }

}  // namespace zelca::test
