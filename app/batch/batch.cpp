// zelca-batch: runs the automaton without display. Lays a start configuration
// into the first grid, builds the rule table and computes a number of
// generations alternating the two grids, then writes the final universe.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cmdline.h"
#include "engine/engine.h"
#include "batch_options.h"
#include "golly_rule_file.h"
#include "output.h"
#include "pattern.h"
#include "start_config.h"

namespace {

using zelca::batch::Options;
using zelca::batch::Output;
using zelca::batch::OutputError;
using zelca::batch::UsageError;

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

int CountLive(const zelca::Gen& g) {
  int n = 0;
  for (int v = 0; v < zelca::DV; ++v) {
    const int8_t* r = &g.cell[v * zelca::kGenSide];
    for (int h = 0; h < zelca::DH; ++h) n += r[h] != 0;
  }
  return n;
}

zelca::Gen grids[2];

int Run(int argc, char** argv) {
  const Options o = zelca::batch::ParseOptions(argc, argv);
  if (o.help) {
    std::fputs(zelca::batch::UsageText().c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // One file cannot hold both results: the second would replace the first.
  if (!o.trace.empty() && zelca::batch::SameOutput(o.output, o.trace)) {
    auto named = [](const std::string& n) { return n == "-" ? std::string("standard output") : "'" + n + "'"; };
    throw UsageError{"the output (" + named(o.output) + ") and the trace (" + named(o.trace) + ") are the same file"};
  }
  const zelca::CmdLine cl = zelca::ReadCmdLine(o.positional, o.rule_given ? o.rule : -1);
  for (const std::string& m : cl.messages) std::fputs(m.c_str(), stderr);
  const int32_t rule = cl.rule;
  const zelca::batch::StartType start = zelca::batch::ResolveStart(o.start);

  zelca::DV = cl.dv;
  zelca::DH = cl.dh;

  std::string pattern;
  if (!start.path.empty()) pattern = zelca::batch::ReadPatternFile(start.path);

  std::string format = o.format;
  if (format.empty()) format = EndsWith(o.output, ".pbm") ? "pbm" : "rle";

  uint32_t seed = o.seed;
  if (start.random() && !o.seed_given) {
    seed = static_cast<uint32_t>(std::time(nullptr));
    std::fprintf(stderr, "zelca-batch: seed %u\n", seed);
  }
  std::vector<std::string> warnings;
  zelca::batch::MakeStart(start, pattern, seed, &grids[0], &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "zelca-batch: %s\n", w.c_str());
  zelca::Gen_wbit(rule, zelca::wolf);

  // The rule file does not depend on the run: written first, so that a
  // folder that cannot take it is reported before any output is touched.
  if (!o.golly_rule_dir.empty()) zelca::batch::WriteGollyRuleFile(o.golly_rule_dir, rule);

  // Outputs are opened before the run, so a long run never ends unwritten.
  Output out(o.output);
  std::unique_ptr<Output> trace;
  if (!o.trace.empty()) trace = std::make_unique<Output>(o.trace);

  std::string trace_text;
  auto trace_line = [&trace_text](uint64_t gen, int live) {
    trace_text += std::to_string(gen);
    trace_text += ',';
    trace_text += std::to_string(live);
    trace_text += '\n';
  };
  if (trace) {
    trace_text = "generation,live\n";
    trace_line(0, CountLive(grids[0]));
  }

  const bool progress = o.generations > 0 && ::isatty(STDERR_FILENO) == 1;
  bool progress_shown = false;
  auto last_shown = std::chrono::steady_clock::now();
  int cur = 0;
  for (uint64_t t = 1; t <= o.generations; ++t) {
    zelca::Itera_Rule(&grids[cur], &grids[1 - cur]);
    cur = 1 - cur;
    if (trace) {
      trace_line(t, CountLive(grids[cur]));
      if (trace_text.size() > (1u << 16)) {
        trace->Write(trace_text);
        trace_text.clear();
      }
    }
    if (progress && (t & 4095u) == 0) {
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
    trace->Write(trace_text);
    trace->Commit();
  }
  out.Write(format == "pbm" ? zelca::batch::WritePbm(grids[cur], zelca::DV, zelca::DH)
                            : zelca::batch::WriteRle(grids[cur], zelca::DV, zelca::DH, rule));
  out.Commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zelca::batch::PrepareOutputSignals();
  try {
    return Run(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "zelca-batch: %s\n", e.message.c_str());
    return 2;
  } catch (const zelca::batch::StartError& e) {
    std::fprintf(stderr, "zelca-batch: %s\n", e.message.c_str());
    return 2;
  } catch (const OutputError& e) {
    std::fprintf(stderr, "zelca-batch: %s\n", e.message.c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "zelca-batch: out of memory\n");
    return 2;
  }
}
