// zelca-atlas: every rule of a range run from one start configuration,
// classified, and written as a CSV, a map and a page.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "atlas/folder.h"
#include "atlas/csv.h"
#include "atlas/measure.h"
#include "atlas/options.h"
#include "atlas/page.h"
#include "atlas/part.h"
#include "atlas/start.h"
#include "atlas/sweep.h"
#include "atlas/symmetry_rows.h"
#include "cmdline/options_table.h"
#include "common/golly_rule_file.h"
#include "common/start_type.h"
#include "common/tool_main.h"
#include "platform/fatal_error.h"
#include "platform/output_file.h"

namespace {

using namespace zelca::atlas;
using zelca::platform::FatalError;

// Shared by the signal handler, the sweep (through SweepOptions::stop) and Run's last check before
// writing. The handler only sets this flag, because little else is allowed inside a signal
// handler; the stopping and the message happen in ordinary code.
std::atomic<bool> g_stop{false};
extern "C" void OnSignal(int) { g_stop.store(true); }

// These ids join a row of kTable to its case in Apply. A new option needs all three, and since
// Apply switches on a plain int, an id without a case falls into the empty default and is ignored
// silently.
enum OptionId {
  kRules,
  kRulesFrom,
  kGenerations,
  kStart,
  kSeed,
  kSeeds,
  kTopology,
  kMeasures,
  kDamageGenerations,
  kSizes,
  kBySymmetryClass,
  kCsvOnly,
  kOutput,
  kExplorer,
  kExplorerFiles,
  kGollyRule,
  kThreads,
  kShard,
  kMpi,
  kQuiet,
  kHelp,
  kVersion
};

// kTable keeps only the c_str() pointer of this text, so the string must live as long as the table
// and be defined above it: objects of one source file are initialised in the order they are
// written.
const std::string kStartHelp =
    std::string(zelca::common::kStartTypeList) + ", as zelca-batch takes it (default random)";

// Both the parser and the usage text work from this table. A null value name marks an option that
// takes no value, and a short letter of 0 one that has only its long form.
const zelca::cli::OptionSpec kTable[] = {
    {kRules, 'r', "rules", "A-B|LIST",
     "the rules to run (default 0-65535; LIST: numbers and\n"
     "ranges, comma separated)"},
    {kRulesFrom, 0, "rules-from", "FILE",
     "the rules listed in FILE (numbers and ranges, by\n"
     "commas or lines, '#' comments; -: standard input)"},
    {kGenerations, 'g', "generations", "N", "at most N generations a rule (default 1000)"},
    {kStart, 's', "start", "TYPE", kStartHelp.c_str()},
    {kSeed, 0, "seed", "N", "seed of the random start types (default 1)"},
    {kSeeds, 0, "seeds", "A-B|LIST",
     "run every rule from each seed's start: the majority\n"
     "class, its agreement and the count of each class"},
    {kTopology, 0, "topology", "bounded|torus",
     "bounded: a dead border (default); torus: the edges\n"
     "wrap, and repeats up to a translation count"},
    {kMeasures, 0, "measures", nullptr,
     "also measure every run: activity, damage, damage radius\n"
     "and 2 by 2 block entropy"},
    {kDamageGenerations, 0, "damage-generations", "K",
     "with --measures: the damage after K generations\n"
     "(0 to 4294967295, default 100)"},
    {kSizes, 0, "sizes", "LIST",
     "several sizes in one CSV (ROWSxCOLUMNS or SIDE, comma\n"
     "separated; with --csv-only), instead of vert horiz"},
    {kBySymmetryClass, 0, "by-symmetry-class", nullptr,
     "run each symmetry class's smallest rule only and give\n"
     "its row to every member (square universes)"},
    {kCsvOnly, 0, "csv-only", nullptr, "write atlas.csv alone (no map, page or explorer)"},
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
    {kQuiet, 'q', "quiet", nullptr, "no progress line and no summary line"},
    {kHelp, 'h', "help", nullptr, "usage"},
    {kVersion, 0, "version", nullptr, "the program's version"},
};

std::string UsageText() {
  return "Usage: zelca-atlas [options] [vert [horiz]]\n"
         "       zelca-atlas merge PART... [-o DIR] [--explorer URL | --explorer-files DIR | --csv-only]\n" +
         zelca::cli::FormatOptions(kTable) +
         "The sizes are rows and columns, up to 1048576 each and 2147483648 cells; 0 or\n"
         "missing: 158.\n";
}

// The settings as typed, before rules, seeds and sizes are parsed. An empty string means not
// given, except where the field starts with a default; there a separate *_given flag tells a typed
// value from the default.
struct Args {
  bool help = false;
  bool version = false;
  bool merge = false;
  bool quiet = false;
  bool mpi = false;
  bool csv_only = false;
  bool by_symmetry_class = false;
  // 0 leaves the choice to Run: one thread a rank under MPI, otherwise every usable core.
  int threads = 0;
  int shard_k = 0;
  // 0 means the run is not split. --shard only stores values from 1 up, so shard_n > 0 is the test
  // for a part throughout Run.
  int shard_n = 0;
  std::string output = "atlas";
  std::string explorer;  // empty: not given
  std::string explorer_files;
  std::string golly_rule_dir;
  std::string rules = "0-65535";
  bool rules_given = false;
  std::string rules_from;  // empty: not given
  std::string start = "random";
  uint32_t seed = 1;
  bool seed_given = false;
  std::string seeds;  // empty: not given
  std::string sizes;  // empty: not given
  uint32_t generations = 1000;
  bool measures = false;
  bool damage_given = false;
  uint32_t damage_generations = 100;
  zelca::core::Topology topology = zelca::core::Topology::kBounded;
  std::vector<std::string> positional;
};

// Stores one parsed option in *a after checking its value alone; rules that involve two options
// are left to ParseArgs. Each case assigns afresh, so when an option is repeated the last one
// counts.
void Apply(const zelca::cli::ParsedOption& p, bool merge, Args* a) {
  const std::string& name = p.name;
  const std::string& v = p.value;
  const int id = p.spec->id;
  // A merge takes its rules, sizes, seeds and start from the part files, so an option that would
  // set them is refused rather than ignored.
  if (merge && id != kOutput && id != kExplorer && id != kExplorerFiles && id != kQuiet && id != kHelp &&
      id != kVersion && id != kCsvOnly) {
    throw FatalError{"merge: option " + name +
                     " does not apply (merge takes -o DIR, --explorer URL, --explorer-files DIR and --csv-only)"};
  }
  uint64_t n = 0;
  switch (id) {
    case kHelp: a->help = true; break;
    case kVersion: a->version = true; break;
    case kQuiet: a->quiet = true; break;
    case kMpi: a->mpi = true; break;
    case kRules:
      a->rules = v;
      a->rules_given = true;
      break;
    case kRulesFrom:
      if (v.empty()) throw FatalError{name + ": empty file name"};
      a->rules_from = v;
      break;
    case kSeeds:
      if (v.empty()) throw FatalError{name + ": no seeds"};
      a->seeds = v;
      break;
    case kSizes:
      if (v.empty()) throw FatalError{name + ": no sizes"};
      a->sizes = v;
      break;
    case kCsvOnly: a->csv_only = true; break;
    case kBySymmetryClass: a->by_symmetry_class = true; break;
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
    case kMeasures: a->measures = true; break;
    case kDamageGenerations:
      if (!zelca::cli::ParseNumber(v, 0, kMaxDamageGenerations, &n)) {
        throw FatalError{name + ": '" + v + "' is not a number of generations (0 to 4294967295)"};
      }
      a->damage_generations = static_cast<uint32_t>(n);
      a->damage_given = true;
      break;
    case kSeed:
      a->seed = zelca::common::ParseSeedOption(name, v);
      a->seed_given = true;
      break;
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
      // k > n is tested last, once both numbers have been parsed. "3/8" gives k = 3 and n = 8;
      // "9/8" fails the comparison, "3" has no slash, and "0/8" is below the range.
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
  // For a merge the argument list is shifted by one, so the word "merge" stands where the parser
  // expects the program's name. "zelca-atlas merge a.csv -o d" has argc 5 and is parsed as 4
  // arguments, with a.csv the first positional one.
  const int skip = a.merge ? 1 : 0;
  zelca::cli::ParsedArgs parsed;
  std::string error;
  if (!zelca::cli::ParseArgs(kTable, "zelca-atlas", argc - skip, argv + skip, &parsed, &error)) {
    throw FatalError{error};
  }
  for (const zelca::cli::ParsedOption& p : parsed.options) Apply(p, a.merge, &a);
  // The checks on pairs of options wait until all options are applied, so their order on the
  // command line makes no difference.
  if (!a.explorer.empty() && !a.explorer_files.empty()) {
    throw FatalError{"--explorer and --explorer-files do not go together (a page links to one explorer)"};
  }
  // The value alone cannot show this: a typed 100 equals the default, hence the flag.
  if (a.damage_given && !a.measures) {
    throw FatalError{"--damage-generations goes with --measures (without it no damage is measured)"};
  }
  if (a.csv_only && (!a.explorer.empty() || !a.explorer_files.empty())) {
    throw FatalError{"--csv-only writes no page: --explorer and --explorer-files do not apply"};
  }
  if (a.seed_given && !a.seeds.empty()) throw FatalError{"--seed and --seeds do not go together (give one of them)"};
  if (a.rules_given && !a.rules_from.empty()) {
    throw FatalError{"--rules and --rules-from do not go together (give one of them)"};
  }
  // For a run these are the sizes vert and horiz; for a merge they are the names of the part
  // files.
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
  // With an address given, no files are looked for: carried stays empty and warn stays false, so
  // an empty carried.dir alone does not mean that the search failed.
  if (!a.explorer.empty()) {
    pe.address = a.explorer;
    return pe;
  }
  // A folder named by the option or the variable must be complete, or this throws. An empty dir
  // therefore comes back only when nothing was named and the web build's folder lacks a file.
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
  // The check for existence comes first because MakeFolder would create a missing folder. For an
  // existing path its mkdir fails with EEXIST, which it accepts, and it goes on to test that the
  // path is a writable folder.
  if (::stat(dir.c_str(), &sb) != 0) {
    // errno is saved at once, since building the message allocates memory and may change it.
    const int e = errno;
    throw FatalError{"cannot write into '" + dir + "': " + std::strerror(e), zelca::platform::kExitOutputFailed};
  }
  MakeFolder(dir);
}

// "several sizes make one CSV alone" when a page is asked for.
void CheckOneSizeForAPage(const AtlasOptions& o, const std::string& what) {
  if (o.sizes.size() > 1) {
    throw FatalError{what + ": several sizes make one CSV alone: give --csv-only (the map and the page show one size)"};
  }
}

// Reads every part, joins their rows and writes the same output as an undivided run. All checks
// come before the first write, so a merge that is refused leaves the output folder untouched.
int Merge(const Args& a) {
  // A merge runs no sweep that would poll g_stop, so the output signal handling is set from the
  // start instead of after the run as in Run.
  zelca::platform::prepare_output_signals();
  if (a.positional.empty()) throw FatalError{"merge: no part files given"};
  const PageExplorer pe = a.csv_only ? PageExplorer{} : ChoosePageExplorer(a);
  std::vector<Part> parts;
  // parts[i] is read from positional[i]; MergeParts gets both in the same order, so a part and its
  // file name share an index.
  for (const std::string& name : a.positional) parts.push_back(ReadPart(ReadPartFile(name), name));
  const std::vector<RuleResult> results = MergeParts(parts, a.positional.data());
  // The first part's options stand for the whole atlas. This is a reference into parts, which must
  // stay unchanged while o is used; parts[0] exists because an empty list was refused above.
  const AtlasOptions& o = parts[0].options;
  if (!a.csv_only) CheckOneSizeForAPage(o, "merge");
  // The start is laid again because the parts hold only its digest while the page needs the start
  // itself. Comparing digests catches a pattern file edited since the parts were run, and does so
  // for --csv-only too.
  const AtlasStart sg = LayAtlasStarts(o, parts[0].pattern_path);
  if (sg.digest != parts[0].digest) {
    throw FatalError{"merge: the start is not the one the parts were made from" +
                     (parts[0].pattern_path.empty()
                          ? std::string()
                          : " (the pattern file '" + parts[0].pattern_path + "' has changed)") +
                     "; nothing written"};
  }
  if (a.csv_only) {
    MakeFolder(a.output);
    zelca::platform::write_file_atomic(a.output + "/atlas.csv", CsvText(results, o));
    return 0;
  }
  WriteAtlas(a.output, o, results, sg.page, pe.address, pe.carried);
  WarnNotSelfContained(pe);
  return 0;
}

// The options of the run from the arguments; throws FatalError.
AtlasOptions OptionsOf(const Args& a) {
  AtlasOptions o;
  if (!a.sizes.empty()) {
    if (!a.positional.empty()) throw FatalError{"--sizes and the sizes vert horiz do not go together"};
    o.sizes = ParseSizes(a.sizes);
  } else {
    const AtlasSize size = ReadSizes(a.positional);
    for (const std::string& m : size.messages) std::fputs(m.c_str(), stderr);
    o.sizes = {GridSize{size.rows, size.cols}};
  }
  o.topology = a.topology;
  o.start = a.start;
  // A single --seed becomes a list of one, so the code after this handles lists only.
  o.seeds = a.seeds.empty() ? std::vector<uint32_t>{a.seed} : ParseSeeds(a.seeds);
  o.generations = a.generations;
  o.measures = a.measures;
  o.damage_generations = a.damage_generations;
  o.by_symmetry_class = a.by_symmetry_class;
  o.rules = a.rules_from.empty()
                ? ParseRules(a.rules)
                : ParseRulesFile(ReadRulesFile(a.rules_from), a.rules_from == "-" ? "standard input" : a.rules_from);
  // The start is a field of the CSV's rows and of the options line.
  if (o.start.empty() || o.start.find_first_of(" ,\"") != std::string::npos ||
      std::any_of(o.start.begin(), o.start.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    throw FatalError{"--start: '" + o.start +
                     "' (a start that is empty or has a space, a comma, a quote or a control character cannot be "
                     "recorded)"};
  }
  if (o.by_symmetry_class) {
    // The rules of a symmetry class share one row only if turning the universe leaves its shape
    // alone. A 100 by 200 universe becomes 200 by 100, so every size must be square.
    for (const GridSize& g : o.sizes) {
      if (g.rows != g.cols) {
        throw FatalError{"--by-symmetry-class: the universe of " + std::to_string(g.rows) + " by " +
                         std::to_string(g.cols) + " cells is not square (a quarter turn of it is another size)"};
      }
    }
  }
  return o;
}

// "zelca-atlas: 65536 rules: 1234 dies, ... in 1.2 s"
void Summary(size_t rules, size_t sizes, const uint64_t counts[kClassCount], double seconds) {
  std::string line = "zelca-atlas: " + std::to_string(rules) + (rules == 1 ? " rule" : " rules");
  if (sizes > 1) line += " at " + std::to_string(sizes) + " sizes";
  line += ":";
  for (int c = 0; c < kClassCount; ++c) {
    line +=
        std::string(c > 0 ? "," : "") + " " + std::to_string(counts[c]) + " " + ClassName(static_cast<RuleClass>(c));
  }
  char time[48];
  std::snprintf(time, sizeof time, " in %.1f s\n", seconds);
  std::fputs((line + time).c_str(), stderr);
}

// Settles everything that can fail early (options, start, explorer files, folders), then sweeps
// the rules size by size, and puts files into place only after the sweep is complete and no
// interrupt has come.
int Run(int argc, char** argv) {
  const auto t0 = std::chrono::steady_clock::now();
  const Args a = ParseArgs(argc, argv);
  if (a.help || a.version) {
    std::fputs(a.help ? UsageText().c_str() : "zelca-atlas " ZELCA_VERSION "\n", stdout);
    // Output to stdout is buffered, so a full disk may show only at the flush; its result decides
    // the exit code.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The merge branches off before the limit of two positional arguments, since it may name many
  // part files.
  if (a.merge) return Merge(a);
  if (a.positional.size() > 2) throw FatalError{"unexpected argument '" + a.positional[2] + "' (two sizes at most)"};
  if (a.shard_n > 0 && a.mpi) throw FatalError{"--shard and --mpi do not go together"};

  const AtlasOptions o = OptionsOf(a);
  const bool page = a.shard_n == 0 && !a.csv_only;
  if (a.shard_n == 0 && !a.csv_only) CheckOneSizeForAPage(o, "--sizes");
  // The starts are laid before the output folder is made, so a start that is refused leaves no
  // empty folder behind. The digest and the page's start kept here are used again when the output
  // is written.
  const AtlasStart sg = LayAtlasStarts(o, "");

  // The rules whose rows are made, and the rules run for them: by symmetry
  // classes, each class's smallest rule (a part takes every n-th class).
  std::vector<uint16_t> rules = o.rules;
  std::vector<uint16_t> run = rules;
  if (o.by_symmetry_class) {
    run = ClassRepresentatives(o.rules);
    // The classes are divided, not the rules, so no class is split between two parts. The members
    // are then looked up for this part's representatives only, and each rule's row is made in one
    // part.
    if (a.shard_n > 0) run = ShardRules(run, a.shard_k, a.shard_n);
    rules = ClassMembers(o.rules, run);
  } else if (a.shard_n > 0) {
    // Without symmetry classes each rule run gives its own row, so both lists are the same.
    rules = run = ShardRules(o.rules, a.shard_k, a.shard_n);
  }

  // A part or a CSV alone carries no page: the explorer's files are looked
  // for only for an atlas, and read before the run, as the folders are
  // checked, so a long run never ends unwritten.
  const PageExplorer pe = page ? ChoosePageExplorer(a) : PageExplorer{};
  MakeFolder(a.output);
  if (!a.golly_rule_dir.empty()) CheckFolder(a.golly_rule_dir);

  // During the sweep an interrupt only raises g_stop, so the threads can end in order. These
  // handlers must be in place before the sweep and be replaced only after it.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  SweepOptions so;
  // Under MPI the ranks already divide the machine's cores, so each takes one thread unless -j
  // asks for more.
  so.threads = a.threads > 0 ? a.threads : (a.mpi ? 1 : UsableCores());
  // The progress line is for a terminal; when stderr goes to a file or a pipe it is left out.
  so.progress = !a.quiet && ::isatty(STDERR_FILENO) == 1;
  so.stop = &g_stop;

  // The rows of each size as it is done: the page's (one size) are kept; a
  // CSV alone or a part is written size by size into its temporary file,
  // which goes into place only once every size is there.
  const std::string csv_path =
      a.shard_n > 0 ? a.output + "/part-" + std::to_string(a.shard_k) + "-of-" + std::to_string(a.shard_n) + ".csv"
                    : a.output + "/atlas.csv";
  std::unique_ptr<zelca::platform::OutputFile> stream;
  std::vector<RuleResult> page_rows;
  uint64_t counts[kClassCount] = {};
  // Receives the finished results of one size and takes them over. The size's index is ignored:
  // rows are appended in the order of the calls, which is therefore the order of the sizes in the
  // CSV.
  auto sink = [&](size_t, std::vector<RuleResult>&& results) {
    // results follows run, while the output needs a row for each entry of rules; MemberRows
    // spreads each representative's result over its class.
    std::vector<RuleResult> rows = o.by_symmetry_class ? MemberRows(rules, run, results) : std::move(results);
    for (const RuleResult& r : rows) ++counts[static_cast<int>(r.cls)];
    if (page) {
      page_rows = std::move(rows);
      return;
    }
    // Opened at the first finished size, so the head is written exactly once and a run stopped
    // before then has opened no output file.
    if (!stream) {
      stream = std::make_unique<zelca::platform::OutputFile>(csv_path);
      // A part's head records the options, its place K of N, the start's digest and the pattern
      // file's path, because Merge has nothing else to rebuild the run from.
      if (a.shard_n > 0) {
        Part part;
        part.options = o;
        part.k = a.shard_k;
        part.n = a.shard_n;
        part.digest = sg.digest;
        part.pattern_path = sg.pattern_path;
        stream->write(PartHead(part));
      } else {
        stream->write(CsvHead(o));
      }
    }
    stream->write(CsvRows(rows, o));
  };
  // Lays the starts of one size when that size is due. In the loop below the setup dies at the end
  // of each turn, so the starts of large universes are not all held at once.
  auto setup_of = [&](size_t i) {
    RunSetup setup(LaySizeStarts(o, o.sizes[i], ""));
    setup.generations = o.generations;
    setup.measures = o.measures;
    setup.damage_generations = o.damage_generations;
    return setup;
  };
  bool root = true;
  bool complete = true;
  if (a.mpi) {
    // Describes the run by its options and its start's digest, so that two runs differing in
    // either have different job texts.
    const std::string job = OptionsLine(o) + " digest=" + sg.digest;
    complete = SweepMpi(o.sizes.size(), setup_of, run, job, so, sink, &root);
  } else {
    for (size_t i = 0; i < o.sizes.size() && complete; ++i) {
      const RunSetup setup = setup_of(i);
      std::vector<RuleResult> results;
      complete = Sweep(setup, run, so, &results);
      // A size that was cut short is not passed on, and complete then ends the loop, so the sink
      // sees whole sizes only.
      if (complete) sink(i, std::move(results));
    }
  }
  // SweepMpi clears root on the ranks that do not write. They leave here, so files, messages and
  // the summary come from one rank.
  if (!root) return 0;
  // From here on an interrupt removes the file being written, not leaves it;
  // one that came after the last rule's run but before this still counts.
  zelca::platform::prepare_output_signals();
  if (!complete || g_stop.load()) {
    std::fputs("zelca-atlas: interrupted; nothing written\n", stderr);
    // 130 is the shell's usual code for a program ended by SIGINT (128 + 2); a SIGTERM gives the
    // same code here.
    return 130;
  }
  if (!a.golly_rule_dir.empty()) {
    // This goes over rules, not run, so with --by-symmetry-class the members that were not run
    // themselves get their file too, and each rule gets one file however many sizes there are.
    for (uint16_t rule : rules) zelca::common::WriteGollyRuleFile(a.golly_rule_dir, rule);
  }
  if (page) {
    WriteAtlas(a.output, o, page_rows, sg.page, pe.address, pe.carried);
    WarnNotSelfContained(pe);
  } else {
    // Until this call the rows are in the temporary file only. stream is set by now, because each
    // completed size has passed through the sink.
    stream->commit();
  }
  if (!a.quiet) {
    Summary(rules.size(), o.sizes.size(), counts,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return 0;
}

}  // namespace

// Nothing here catches the FatalError that Run and its helpers throw; it passes up into RunTool.
int main(int argc, char** argv) { return zelca::common::RunTool("zelca-atlas", argc, argv, Run); }
