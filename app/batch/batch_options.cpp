// zelca-batch's command line.
#include "batch/batch_options.h"

#include "cmdline/options_table.h"
#include "common/start_type.h"
#include "platform/fatal_error.h"

namespace zelca::batch {

namespace {

// Turns the command line into an Options value. These ids tie each row of kTable to its case in
// Apply: ParseOptions matches the arguments against the table, passes every option found to Apply,
// and then checks what depends on several options together. The usage text is formatted from the
// same table. A value that is malformed or out of range ends the parse with a FatalError that
// names the option.
enum OptionId {
  kRule,
  kGenerations,
  kStart,
  kTopology,
  kThreads,
  kSeed,
  kOutput,
  kFormat,
  kTrace,
  kGollyRule,
  kGif,
  kGifScale,
  kGifEvery,
  kGifDelay,
  kHelp,
  kVersion
};

// The --start help: the start types as every tool lists them, then what
// zelca-batch adds about them.
const std::string kStartHelp = std::string(common::kStartTypeList) +
                               " (default mid); density=X: each cell\n"
                               "live with the chance X exactly, 0 to 1; PATH: an RLE\n"
                               "pattern, placed as docs/zelca-batch.md says";

// A row without a short letter has 0 there, and one that takes no value has a null placeholder.
// kStartHelp must stay defined above the table, because objects in one source file are initialised
// in order and the table reads its c_str(). The ranges in the help are plain text, so a changed
// limit in Apply has to be changed here too.
const cli::OptionSpec kTable[] = {
    {kRule, 'r', "rule", "N",
     "the rule, any of 0 to 65535 as given (the 65536-rule\n"
     "range; overrides the third number)"},
    {kGenerations, 'g', "generations", "N", "generations to compute after the start (default 0)"},
    {kStart, 's', "start", "TYPE", kStartHelp.c_str()},
    {kTopology, 0, "topology", "KIND",
     "bounded (the default: a dead border, only the interior\n"
     "computed) or torus (every cell computed, the edges wrap)"},
    {kThreads, 'j', "threads", "N",
     "threads that share a generation, 1 to 1024 (default 1;\n"
     "the same results for any N)"},
    {kSeed, 0, "seed", "N",
     "seed of the random start types (default: from the\n"
     "clock, printed on standard error)"},
    {kOutput, 'o', "output", "FILE", "the final universe; \"-\" or absent: standard output"},
    {kFormat, 'f', "format", "rle|pbm", "default: from the output file's extension, else rle"},
    {kTrace, 0, "trace", "FILE", "CSV \"generation,live\" for generations 0 to N"},
    {kGollyRule, 0, "golly-rule", "DIR", "also write the rule's Golly rule file\n(Zelca-<rule>.rule) into DIR"},
    {kGif, 0, "gif", "FILE",
     "also an animated GIF of generations 0 to N (live white,\n"
     "dead black, the border grey)"},
    {kGifScale, 0, "gif-scale", "N",
     "pixels a cell, 1 to 64 (default: 8 or fewer, so that a\n"
     "side is at most 512 pixels); a frame at most 4096 a side"},
    {kGifEvery, 0, "gif-every", "K", "a frame every K generations, and the last (default 1)"},
    {kGifDelay, 0, "gif-delay", "MS",
     "a frame's time in ms, 20 to 655350, to the nearest 10\n"
     "(default 100)"},
    {kHelp, 'h', "help", nullptr, "usage"},
    {kVersion, 0, "version", nullptr, "the program's version"},
};

// Options are applied one at a time, so a repeated one overwrites the value set before it: rule 30
// followed by rule 110 leaves 110.
void Apply(const cli::ParsedOption& p, Options* o) {
  const std::string& name = p.name;
  const std::string& v = p.value;
  uint64_t n = 0;
  switch (p.spec->id) {
    case kHelp: o->help = true; break;
    case kVersion: o->version = true; break;
    case kRule:
      if (!cli::ParseNumber(v, 0, 65535, &n)) {
        throw platform::FatalError{name + ": '" + v + "' is not a rule number from 0 to 65535"};
      }
      o->rule = static_cast<int32_t>(n);
      // Rule 0 is valid, so a flag tells it from no rule; without the flag the run passes -1 on
      // instead.
      o->rule_given = true;
      break;
    case kGenerations:
      // Read straight into the field, which is 64 bits wide like the parser's result, so no
      // narrowing is needed.
      if (!cli::ParseNumber(v, 0, UINT64_MAX, &o->generations)) {
        throw platform::FatalError{name + ": '" + v + "' is not a number of generations (0 or more)"};
      }
      break;
    case kStart: o->start = v; break;
    case kTopology:
      if (v == "bounded") {
        o->topology = core::Topology::kBounded;
      } else if (v == "torus") {
        o->topology = core::Topology::kTorus;
      } else {
        throw platform::FatalError{name + ": unknown topology '" + v + "' (bounded or torus)"};
      }
      break;
    case kThreads:
      // The message spells out 1024, so it must change together with kMaxThreads.
      if (!cli::ParseNumber(v, 1, kMaxThreads, &n)) {
        throw platform::FatalError{name + ": '" + v + "' is not a number of threads from 1 to 1024"};
      }
      o->threads = static_cast<int>(n);
      break;
    case kSeed:
      o->seed = common::ParseSeedOption(name, v);
      // Keeps an explicit seed of 0 apart from no seed, for which a random start takes the clock.
      o->seed_given = true;
      break;
    case kOutput:
      o->output = v;
      if (o->output.empty()) throw platform::FatalError{name + ": empty file name"};
      break;
    case kFormat:
      o->format = v;
      if (o->format != "rle" && o->format != "pbm") {
        throw platform::FatalError{name + ": unknown format '" + o->format + "' (rle or pbm)"};
      }
      break;
    case kTrace:
      o->trace = v;
      // An empty name in Options means no trace, so accepting one here would silently drop the
      // output asked for.
      if (o->trace.empty()) throw platform::FatalError{name + ": empty file name"};
      break;
    case kGollyRule:
      o->golly_rule_dir = v;
      if (o->golly_rule_dir.empty()) throw platform::FatalError{name + ": empty folder name"};
      break;
    case kGif:
      o->gif = v;
      if (o->gif.empty()) throw platform::FatalError{name + ": empty file name"};
      break;
    case kGifScale:
      // Zero is refused because gif_scale 0 stands for the default scale.
      if (!cli::ParseNumber(v, 1, 64, &n)) {
        throw platform::FatalError{name + ": '" + v + "' is not a number of pixels a cell from 1 to 64"};
      }
      o->gif_scale = static_cast<int>(n);
      break;
    case kGifEvery:
      // At least 1, since the run loop takes the generation modulo this number and zero would
      // divide by zero.
      if (!cli::ParseNumber(v, 1, UINT64_MAX, &o->gif_every)) {
        throw platform::FatalError{name + ": '" + v + "' is not a number of generations a frame (1 or more)"};
      }
      break;
    case kGifDelay:
      // The bounds become 2 and 65535 hundredths of a second, the latter being the most that a
      // GIF's 16-bit delay field holds.
      if (!cli::ParseNumber(v, 20, 655350, &n)) {
        throw platform::FatalError{name + ": '" + v + "' is not a frame time in milliseconds from 20 to 655350"};
      }
      o->gif_delay_ms = static_cast<int>(n);
      break;
    default: break;
  }
}

}  // namespace

std::string VersionText() { return std::string("zelca-batch ") + ZELCA_VERSION; }

std::string UsageText() { return "Usage: zelca-batch [options] [vert [horiz [rule]]]\n" + cli::FormatOptions(kTable); }

Options ParseOptions(int argc, char** argv) {
  cli::ParsedArgs args;
  std::string error;
  if (!cli::ParseArgs(kTable, "zelca-batch", argc, argv, &args, &error)) throw platform::FatalError{error};
  Options o;
  // Points into args.options, which must stay unchanged until the check after the loop. With
  // several animation options the last one is named in the error.
  const cli::ParsedOption* animation_option = nullptr;
  for (const cli::ParsedOption& p : args.options) {
    Apply(p, &o);
    // Only noted here, because --gif may come later on the command line than the options that need
    // it.
    if (p.spec->id == kGifScale || p.spec->id == kGifEvery || p.spec->id == kGifDelay) animation_option = &p;
  }
  // Help and the version are answered whatever else is given.
  if (animation_option != nullptr && o.gif.empty() && !o.help && !o.version) {
    throw platform::FatalError{animation_option->name + ": no animation to apply it to (--gif FILE)"};
  }
  // Kept as text: the run reads the sizes and the rule from these afterwards, together with any
  // rule given by option.
  o.positional = std::move(args.positional);
  return o;
}

}  // namespace zelca::batch
