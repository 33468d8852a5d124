// zelca-atlas: every rule of a range run from one start configuration,
// classified, and written as a CSV, a map and a page.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/folder.h"
#include "atlas/options.h"
#include "atlas/page.h"
#include "atlas/part.h"
#include "atlas/start.h"
#include "atlas/sweep.h"
#include "cmdline/options_table.h"
#include "common/golly_rule_file.h"
#include "common/start_type.h"
#include "common/tool_main.h"
#include "platform/fatal_error.h"
#include "platform/output_file.h"

namespace {

using namespace zelca::atlas;
using zelca::platform::FatalError;

std::atomic<bool> g_stop{false};
extern "C" void OnSignal(int) { g_stop.store(true); }

enum OptionId {
  kRules,
  kGenerations,
  kStart,
  kSeed,
  kTopology,
  kOutput,
  kExplorer,
  kExplorerFiles,
  kGollyRule,
  kThreads,
  kShard,
  kMpi,
  kQuiet,
  kHelp
};

const std::string kStartHelp =
    std::string(zelca::common::kStartTypeList) + ", as zelca-batch takes it (default random)";

const zelca::cli::OptionSpec kTable[] = {
    {kRules, 'r', "rules", "A-B|LIST",
     "the rules to run (default 0-65535; LIST: numbers and\n"
     "ranges, comma separated)"},
    {kGenerations, 'g', "generations", "N", "at most N generations a rule (default 1000)"},
    {kStart, 's', "start", "TYPE", kStartHelp.c_str()},
    {kSeed, 0, "seed", "N", "seed of the random start types (default 1)"},
    {kTopology, 0, "topology", "bounded|torus",
     "bounded: a dead border (default); torus: the edges\n"
     "wrap, and repeats up to a translation count"},
    {kOutput, 'o', "output", "DIR", "the folder of the atlas (default atlas)"},
    {kExplorer, 0, "explorer", "URL",
     "the explorer page the atlas page opens a rule in,\n"
     "instead of the copy the atlas folder carries"},
    {kExplorerFiles, 0, "explorer-files", "DIR",
     "the folder of explorer.html, explorer-page.js and\n"
     "zelca-explorer.js to copy into the atlas folder\n"
     "(default $ZELCA_EXPLORER_FILES, else the web build's\n"
     "build-web/site beside this program's build tree)"},
    {kGollyRule, 0, "golly-rule", "DIR",
     "also write the Golly rule file of every rule run\n"
     "(Zelca-<rule>.rule, 13 KB each) into DIR"},
    {kThreads, 'j', "threads", "N", "threads (default: every core this process may use)"},
    {kShard, 0, "shard", "K/N", "run the K-th of N parts of the rules into DIR/part-K-of-N.csv"},
    {kMpi, 0, "mpi", nullptr, "share the rules among the ranks of an MPI job (under mpirun)"},
    {kQuiet, 'q', "quiet", nullptr, "no progress line"},
    {kHelp, 'h', "help", nullptr, "usage"},
};

std::string UsageText() {
  return "Usage: zelca-atlas [options] [vert [horiz]]\n"
         "       zelca-atlas merge PART... [-o DIR] [--explorer URL | --explorer-files DIR]\n" +
         zelca::cli::FormatOptions(kTable) +
         "The sizes are rows and columns, up to 1048576 each and 2147483648 cells; 0 or\n"
         "missing: 158.\n";
}

struct Args {
  bool help = false;
  bool merge = false;
  bool quiet = false;
  bool mpi = false;
  int threads = 0;
  int shard_k = 0;
  int shard_n = 0;
  std::string output = "atlas";
  std::string explorer;  // empty: not given
  std::string explorer_files;
  std::string golly_rule_dir;
  std::string rules = "0-65535";
  std::string start = "random";
  uint32_t seed = 1;
  uint32_t generations = 1000;
  zelca::core::Topology topology = zelca::core::Topology::kBounded;
  std::vector<std::string> positional;
};

void Apply(const zelca::cli::ParsedOption& p, bool merge, Args* a) {
  const std::string& name = p.name;
  const std::string& v = p.value;
  const int id = p.spec->id;
  if (merge && id != kOutput && id != kExplorer && id != kExplorerFiles && id != kQuiet && id != kHelp) {
    throw FatalError{"merge: option " + name +
                     " does not apply (merge takes -o DIR, --explorer URL and --explorer-files DIR)"};
  }
  uint64_t n = 0;
  switch (id) {
    case kHelp: a->help = true; break;
    case kQuiet: a->quiet = true; break;
    case kMpi: a->mpi = true; break;
    case kRules: a->rules = v; break;
    case kStart: a->start = v; break;
    case kOutput:
      a->output = v;
      if (v.empty()) throw FatalError{name + ": empty folder name"};
      break;
    case kGollyRule:
      a->golly_rule_dir = v;
      if (v.empty()) throw FatalError{name + ": empty folder name"};
      break;
    case kExplorer:
      a->explorer = v;
      if (v.empty()) throw FatalError{name + ": empty address"};
      if (!UsableExplorerAddress(v)) {
        throw FatalError{name + ": '" + v +
                         "' is not a relative path or an http, https or file URL (without spaces, quotes or angle "
                         "brackets)"};
      }
      break;
    case kExplorerFiles:
      a->explorer_files = v;
      if (v.empty()) throw FatalError{name + ": empty folder name"};
      break;
    case kGenerations:
      if (!zelca::cli::ParseNumber(v, 0, UINT32_MAX, &n)) {
        throw FatalError{name + ": '" + v + "' is not a number of generations (0 to 4294967295)"};
      }
      a->generations = static_cast<uint32_t>(n);
      break;
    case kSeed: a->seed = zelca::common::ParseSeedOption(name, v); break;
    case kTopology:
      if (v != "bounded" && v != "torus") throw FatalError{name + ": '" + v + "' is not bounded or torus"};
      a->topology = v == "torus" ? zelca::core::Topology::kTorus : zelca::core::Topology::kBounded;
      break;
    case kThreads:
      if (!zelca::cli::ParseNumber(v, 1, 4096, &n))
        throw FatalError{name + ": '" + v + "' is not a number of threads (1 to 4096)"};
      a->threads = static_cast<int>(n);
      break;
    case kShard: {
      const size_t slash = v.find('/');
      uint64_t k = 0;
      if (slash == std::string::npos || !zelca::cli::ParseNumber(v.substr(0, slash), 1, 65536, &k) ||
          !zelca::cli::ParseNumber(v.substr(slash + 1), 1, 65536, &n) || k > n) {
        throw FatalError{name + ": '" + v + "' is not K/N with 1 <= K <= N <= 65536"};
      }
      a->shard_k = static_cast<int>(k);
      a->shard_n = static_cast<int>(n);
      break;
    }
    default: break;
  }
}

// "merge" first makes the merge command; the options are zelca-batch's kind.
Args ParseArgs(int argc, char** argv) {
  Args a;
  a.merge = argc > 1 && std::strcmp(argv[1], "merge") == 0;
  const int skip = a.merge ? 1 : 0;
  zelca::cli::ParsedArgs parsed;
  std::string error;
  if (!zelca::cli::ParseArgs(kTable, "zelca-atlas", argc - skip, argv + skip, &parsed, &error)) {
    throw FatalError{error};
  }
  for (const zelca::cli::ParsedOption& p : parsed.options) Apply(p, a.merge, &a);
  if (!a.explorer.empty() && !a.explorer_files.empty()) {
    throw FatalError{"--explorer and --explorer-files do not go together (a page links to one explorer)"};
  }
  a.positional = std::move(parsed.positional);
  return a;
}

// The explorer the atlas page links to, and the explorer's files its folder
// carries: none when --explorer names one; else the files found, and the
// page links to the folder's own copy; when none are found, the page links
// to the explorer one level up and `warn` is set.
struct PageExplorer {
  std::string address;
  ExplorerFiles carried;
  bool warn = false;
};

PageExplorer ChoosePageExplorer(const Args& a) {
  PageExplorer pe;
  if (!a.explorer.empty()) {
    pe.address = a.explorer;
    return pe;
  }
  pe.carried = FindExplorerFiles(a.explorer_files);
  pe.warn = pe.carried.dir.empty();
  pe.address = pe.warn ? kDefaultExplorer : kCarriedExplorer;
  return pe;
}

// Said once the atlas is written without the explorer's files.
void WarnNotSelfContained(const PageExplorer& pe) {
  if (!pe.warn) return;
  std::fprintf(stderr,
               "zelca-atlas: warning: the atlas folder is not self-contained: the explorer's files were not found, "
               "so its page links to %s; run tools/web-build.sh, or give --explorer-files DIR or %s=DIR (a folder "
               "holding explorer.html, explorer-page.js and zelca-explorer.js)\n",
               kDefaultExplorer, kExplorerFilesVariable);
}

// A folder that exists and takes files (the Golly rule files' folder is not made).
void CheckFolder(const std::string& dir) {
  struct stat sb {};
  if (::stat(dir.c_str(), &sb) != 0) {
    const int e = errno;
    throw FatalError{"cannot write into '" + dir + "': " + std::strerror(e), zelca::platform::kExitOutputFailed};
  }
  MakeFolder(dir);
}

int Merge(const Args& a) {
  zelca::platform::prepare_output_signals();
  if (a.positional.empty()) throw FatalError{"merge: no part files given"};
  const PageExplorer pe = ChoosePageExplorer(a);
  std::vector<Part> parts;
  for (const std::string& name : a.positional) parts.push_back(ReadPart(ReadPartFile(name), name));
  const std::vector<RuleResult> results = MergeParts(parts, a.positional.data());
  const AtlasStart sg = LayAtlasStart(parts[0].options, parts[0].pattern_path);
  if (sg.digest != parts[0].digest) {
    throw FatalError{"merge: the start is not the one the parts were made from" +
                     (parts[0].pattern_path.empty()
                          ? std::string()
                          : " (the pattern file '" + parts[0].pattern_path + "' has changed)") +
                     "; nothing written"};
  }
  WriteAtlas(a.output, parts[0].options, results, sg.page, pe.address, pe.carried);
  WarnNotSelfContained(pe);
  return 0;
}

int Run(int argc, char** argv) {
  const Args a = ParseArgs(argc, argv);
  if (a.help) {
    std::fputs(UsageText().c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (a.merge) return Merge(a);
  if (a.positional.size() > 2) throw FatalError{"unexpected argument '" + a.positional[2] + "' (two sizes at most)"};

  AtlasOptions o;
  const AtlasSize size = ReadSizes(a.positional);
  for (const std::string& m : size.messages) std::fputs(m.c_str(), stderr);
  o.rows = size.rows;
  o.cols = size.cols;
  o.topology = a.topology;
  o.start = a.start;
  o.seed = a.seed;
  o.generations = a.generations;
  o.rules = ParseRules(a.rules);
  if (o.start.find(' ') != std::string::npos || o.start.empty()) {
    throw FatalError{"--start: '" + o.start + "' (a start with a space or empty cannot be recorded)"};
  }
  if (a.shard_n > 0 && a.mpi) throw FatalError{"--shard and --mpi do not go together"};

  const AtlasStart sg = LayAtlasStart(o, "");
  RunSetup setup(sg.universe);
  setup.generations = o.generations;

  std::vector<uint16_t> rules = o.rules;
  if (a.shard_n > 0) rules = ShardRules(rules, a.shard_k, a.shard_n);

  // A part carries no page: the explorer's files are looked for only for an
  // atlas, and read before the run, as the folders are checked, so a long run
  // never ends unwritten.
  const PageExplorer pe = a.shard_n > 0 ? PageExplorer{} : ChoosePageExplorer(a);
  MakeFolder(a.output);
  if (!a.golly_rule_dir.empty()) CheckFolder(a.golly_rule_dir);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  SweepOptions so;
  so.threads = a.threads > 0 ? a.threads : (a.mpi ? 1 : UsableCores());
  so.progress = !a.quiet && ::isatty(STDERR_FILENO) == 1;
  so.stop = &g_stop;
  std::vector<RuleResult> results;
  bool root = true;
  const std::string job = OptionsLine(o) + " digest=" + sg.digest;
  const bool complete = a.mpi ? SweepMpi(setup, rules, job, so, &results, &root) : Sweep(setup, rules, so, &results);
  if (!root) return 0;
  // From here on an interrupt removes the file being written, not leaves it;
  // one that came after the last rule's run but before this still counts.
  zelca::platform::prepare_output_signals();
  if (!complete || g_stop.load()) {
    std::fputs("zelca-atlas: interrupted; nothing written\n", stderr);
    return 130;
  }
  if (!a.golly_rule_dir.empty()) {
    for (uint16_t rule : rules) zelca::common::WriteGollyRuleFile(a.golly_rule_dir, rule);
  }
  if (a.shard_n > 0) {
    MakeFolder(a.output);
    Part part;
    part.options = o;
    part.k = a.shard_k;
    part.n = a.shard_n;
    part.digest = sg.digest;
    part.pattern_path = sg.pattern_path;
    part.results = std::move(results);
    zelca::platform::write_file_atomic(
        a.output + "/part-" + std::to_string(a.shard_k) + "-of-" + std::to_string(a.shard_n) + ".csv", PartText(part));
    return 0;
  }
  WriteAtlas(a.output, o, results, sg.page, pe.address, pe.carried);
  WarnNotSelfContained(pe);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return zelca::common::RunTool("zelca-atlas", argc, argv, Run); }
