// zelca-batch: runs the automaton without display, on the engine core. Lays
// a start configuration into a universe value of any size, bounded or torus,
// and computes a number of generations with a Stepper (on one or more
// threads), alternating two universes (many generations a call when no
// trace asks for each), then writes the final universe (and,
// when asked, a trace of the live counts and an animated GIF).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/gif_animation.h"
#include "cmdline/universe_numbers.h"
#include "common/golly_rule_file.h"
#include "common/pattern.h"
#include "common/start_config.h"
#include "common/tool_main.h"
#include "engine/core_step.h"
#include "engine/universe.h"
#include "platform/fatal_error.h"
#include "platform/output_file.h"

namespace {

using zelca::batch::Options;
using zelca::platform::FatalError;
using zelca::platform::OutputFile;

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The numbers read, a size beyond the core's limits a one-line error.
zelca::UniverseNumbers ReadNumbers(const Options& o) {
  try {
    return zelca::ReadUniverseNumbers(o.positional, o.rule_given ? o.rule : -1);
  } catch (const zelca::core::SizeError& e) { throw FatalError{e.what()}; }
}

int Run(int argc, char** argv) {
  const Options o = zelca::batch::ParseOptions(argc, argv);
  if (o.help || o.version) {
    const std::string text = o.help ? zelca::batch::UsageText() : zelca::batch::VersionText() + "\n";
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // One file cannot hold two results: the second would replace the first.
  {
    struct Named {
      const char* what;
      const std::string& name;
    };
    const Named outputs[] = {{"output", o.output}, {"trace", o.trace}, {"GIF", o.gif}};
    auto named = [](const std::string& n) { return n == "-" ? std::string("standard output") : "'" + n + "'"; };
    for (size_t i = 0; i < std::size(outputs); ++i)
      for (size_t j = i + 1; j < std::size(outputs); ++j) {
        const Named& a = outputs[i];
        const Named& b = outputs[j];
        if (a.name.empty() || b.name.empty() || !zelca::platform::same_output(a.name, b.name)) continue;
        throw FatalError{std::string("the ") + a.what + " (" + named(a.name) + ") and the " + b.what + " (" +
                         named(b.name) + ") are the same file"};
      }
  }
  const zelca::UniverseNumbers numbers = ReadNumbers(o);
  for (const std::string& m : numbers.messages) std::fputs(m.c_str(), stderr);
  const int32_t rule = numbers.rule;
  const int32_t rows = numbers.rows;
  const int32_t cols = numbers.cols;
  const zelca::common::StartType start = zelca::common::ResolveStart(o.start);

  // The animation's frame size is checked before anything is read or run.
  const int gif_scale = o.gif_scale != 0 ? o.gif_scale : zelca::batch::DefaultGifScale(rows, cols);
  if (!o.gif.empty()) {
    const std::string too_large = zelca::batch::GifFrameTooLarge(rows, cols, gif_scale);
    if (!too_large.empty()) throw FatalError{(o.gif_scale != 0 ? "--gif-scale: " : "--gif: ") + too_large};
  }
  // A kernel forced by the environment that this processor cannot run.
  std::unique_ptr<zelca::core::Stepper> stepper;
  try {
    stepper = std::make_unique<zelca::core::Stepper>(o.threads);
  } catch (const zelca::core::KernelError& e) { throw FatalError{e.what()}; }

  std::string pattern;
  if (!start.path.empty()) pattern = zelca::common::ReadPatternFile(start.path, rows, cols);

  std::string format = o.format;
  if (format.empty()) format = EndsWith(o.output, ".pbm") ? "pbm" : "rle";

  uint32_t seed = o.seed;
  if (start.random() && !o.seed_given) {
    seed = static_cast<uint32_t>(std::time(nullptr));
    std::fprintf(stderr, "zelca-batch: seed %u\n", seed);
  }
  zelca::core::Universe cur(rows, cols, o.topology);
  zelca::core::Universe next(rows, cols, o.topology);
  std::vector<std::string> warnings;
  zelca::common::MakeStart(start, pattern, seed, &cur, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "zelca-batch: %s\n", w.c_str());
  pattern = std::string();  // its memory back before the run

  // The rule file does not depend on the run: written first, so that a
  // folder that cannot take it is reported before any output is touched.
  if (!o.golly_rule_dir.empty()) zelca::common::WriteGollyRuleFile(o.golly_rule_dir, rule);

  // Outputs are opened before the run, so a long run never ends unwritten.
  OutputFile out(o.output);
  std::unique_ptr<OutputFile> trace;
  if (!o.trace.empty()) trace = std::make_unique<OutputFile>(o.trace);
  std::unique_ptr<OutputFile> gif_file;
  std::unique_ptr<zelca::batch::GifAnimation> gif;
  if (!o.gif.empty()) {
    gif_file = std::make_unique<OutputFile>(o.gif);
    gif = std::make_unique<zelca::batch::GifAnimation>(gif_file.get(), o.gif, rows, cols, gif_scale,
                                                       zelca::batch::GifDelayHundredths(o.gif_delay_ms));
    gif->AddFrame(cur);
  }

  std::string trace_text;
  auto trace_line = [&trace_text](uint64_t gen, uint64_t live) {
    trace_text += std::to_string(gen);
    trace_text += ',';
    trace_text += std::to_string(live);
    trace_text += '\n';
  };
  if (trace) {
    trace_text = "generation,live\n";
    trace_line(0, cur.Population());
  }

  const bool progress = o.generations > 0 && ::isatty(STDERR_FILENO) == 1;
  bool progress_shown = false;
  auto last_shown = std::chrono::steady_clock::now();
  const auto rule_bits = static_cast<uint16_t>(rule);
  // Without a trace, the generations up to the next output (a frame, the
  // progress line) are made in one call, which need not give those between.
  constexpr uint64_t kShowEvery = 4096;
  for (uint64_t t = 0; t < o.generations;) {
    uint64_t n = 1;
    if (!trace) {
      n = std::min(o.generations - t, kShowEvery - t % kShowEvery);
      if (gif) n = std::min(n, o.gif_every - t % o.gif_every);
    }
    const zelca::core::StepResult r = stepper->StepMany(rule_bits, cur, &next, n);
    std::swap(cur, next);
    t += n;
    if (trace) {
      trace_line(t, r.live);
      if (trace_text.size() > (1u << 16)) {
        trace->write(trace_text);
        trace_text.clear();
      }
    }
    // Every K-th generation, and the last, whatever K.
    if (gif && (t % o.gif_every == 0 || t == o.generations)) gif->AddFrame(cur);
    if (progress && t % kShowEvery == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last_shown >= std::chrono::milliseconds(250)) {
        last_shown = now;
        std::fprintf(stderr, "\rzelca-batch: generation %llu of %llu", static_cast<unsigned long long>(t),
                     static_cast<unsigned long long>(o.generations));
        progress_shown = true;
      }
    }
  }
  if (progress_shown) {
    std::fprintf(stderr, "\rzelca-batch: generation %llu of %llu\n", static_cast<unsigned long long>(o.generations),
                 static_cast<unsigned long long>(o.generations));
  }

  if (trace) {
    trace->write(trace_text);
    trace->commit();
  }
  if (gif) {
    gif->Finish();
    gif_file->commit();
  }
  const zelca::common::TextSink to_out = [&out](const std::string& piece) { out.write(piece); };
  if (format == "pbm") {
    zelca::common::WritePbm(cur, to_out);
  } else {
    zelca::common::WriteRle(cur, rule, to_out);
  }
  out.commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zelca::platform::prepare_output_signals();
  return zelca::common::RunTool("zelca-batch", argc, argv, Run);
}
