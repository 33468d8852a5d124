#pragma once
// zelca-batch's command line: its options and their usage text.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/universe.h"

namespace zelca::batch {

struct Options {
  bool help = false;
  bool version = false;
  bool rule_given = false;
  int32_t rule = 0;
  uint64_t generations = 0;
  std::string start = "mid";
  core::Topology topology = core::Topology::kBounded;
  int threads = 1;  // 1 to kMaxThreads
  bool seed_given = false;
  uint32_t seed = 0;
  std::string output = "-";
  std::string format;  // empty: from the output's extension
  std::string trace;
  std::string golly_rule_dir;  // empty: no Golly rule file
  std::string gif;             // empty: no animation
  int gif_scale = 0;           // pixels a cell, 1 to 64; 0: DefaultGifScale
  uint64_t gif_every = 1;      // generations a frame, 1 or more
  int gif_delay_ms = 100;      // a frame's time, 20 to 655350 ms
  std::vector<std::string> positional;
};

// The most threads -j takes (the engine core's Stepper takes no more).
inline constexpr int kMaxThreads = 1024;

// The usage text that --help prints.
std::string UsageText();

// The line that --version prints: "zelca-batch 0.1.0".
std::string VersionText();

// Reads the options (argv[1] on); the other arguments are kept as the
// positional numbers. Throws platform::FatalError (exit code 2) on an
// unknown option, a missing or malformed value, or an animation option
// (--gif-scale, --gif-every, --gif-delay) without --gif. Touches no file.
Options ParseOptions(int argc, char** argv);

}  // namespace zelca::batch
