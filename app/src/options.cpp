// The desktop program's option table: its parsing and its usage text.
#include "options.h"

#include "cmdline/options_table.h"

namespace zelca {

const char* const kVersion = "zelca 0.1.0";

namespace {

enum Id { kHelp, kVersionId, kRule, kHeadless, kScript, kScale, kSpeed, kSeed, kNoMouse };

const cli::OptionSpec kTable[] = {
    {kRule, 'r', "rule", "N",
     "the rule to start with, any of 0 to 65535 (overrides the\n"
     "third number); above 32767 with the 65536-rule range on"},
    {kHeadless, 0, "headless", nullptr, "no window: the screen is in memory, input from --script"},
    {kScript, 0, "script", "FILE", "the headless input script (see docs/headless-script.md)"},
    {kScale, 0, "scale", "N",
     "window scale, 1 to 64 (default: the largest that fits the\n"
     "display; a larger one is lowered to that, with a line)"},
    {kSpeed, 0, "speed", "S",
     "generations a second of a run in a window: a number, max,\n"
     "or display (default: one generation a display frame)"},
    {kSeed, 0, "seed", "N",
     "seed of the random start configurations (default: the\n"
     "clock), so that a whole use of the program can be repeated"},
    {kNoMouse, 0, "no-mouse", nullptr, "headless: the mouse driver reports no mouse"},
    {kHelp, 'h', "help", nullptr, "this text"},
    {kVersionId, 0, "version", nullptr, "the program's version"},
};

// Applies one parsed option; false with *error set for a bad value.
bool Apply(const cli::ParsedOption& p, Options* o, std::string* error) {
  const std::string& v = p.value;
  uint64_t n = 0;
  switch (p.spec->id) {
    case kHelp: o->help = true; return true;
    case kVersionId: o->version = true; return true;
    case kHeadless: o->headless = true; return true;
    case kNoMouse: o->no_mouse = true; return true;
    case kScript:
      if (v.empty()) {
        *error = "option --script needs a file name";
        return false;
      }
      o->script = v;
      return true;
    case kRule:
      if (!cli::ParseNumber(v, 0, 65535, &n)) {
        *error = "invalid value for " + p.name + ": '" + v + "' (a rule number from 0 to 65535)";
        return false;
      }
      o->have_rule = true;
      o->rule = static_cast<int32_t>(n);
      return true;
    case kScale:
      if (!cli::ParseNumber(v, 1, 64, &n)) {
        *error = "invalid value for --scale: '" + v + "' (a whole number from 1 to 64)";
        return false;
      }
      o->scale = static_cast<int>(n);
      return true;
    case kSpeed:
      if (v == "max") {
        o->speed.mode = platform::Speed::Mode::Max;
      } else if (v == "display") {
        o->speed.mode = platform::Speed::Mode::Display;
      } else if (cli::ParseNumber(v, 1, UINT32_MAX, &n)) {
        o->speed.mode = platform::Speed::Mode::PerSecond;
        o->speed.per_second = static_cast<uint32_t>(n);
      } else {
        *error = "invalid value for --speed: '" + v + "' (a number from 1, max or display)";
        return false;
      }
      return true;
    case kSeed:
      if (!cli::ParseNumber(v, 0, UINT32_MAX, &n)) {
        *error = "invalid value for --seed: '" + v + "' (a number from 0 to 4294967295)";
        return false;
      }
      o->have_seed = true;
      o->seed = static_cast<uint32_t>(n);
      return true;
    default: return true;
  }
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  cli::ParsedArgs args;
  // The numbers are read as the standard conversion reads them, with no
  // errors: "-x7" or "- 5" is text that counts as 0, not an unknown option.
  if (!cli::ParseArgs(kTable, "zelca", argc, argv, &args, error, cli::UnknownShort::Positional)) return false;
  for (const cli::ParsedOption& p : args.options)
    if (!Apply(p, options, error)) return false;
  options->positional = std::move(args.positional);
  if (!options->script.empty() && !options->headless) {
    *error = "option --script needs --headless";
    return false;
  }
  if (options->no_mouse && !options->headless) {
    *error = "option --no-mouse needs --headless";
    return false;
  }
  return true;
}

std::string UsageText() {
  return "Usage: zelca [options] [vert [horiz [rule]]]\n"
         "Explores two-dimensional binary cellular automata, four-cell neighbourhood.\n"
         "\n"
         "  vert    rows of the universe, 1 to 158 (0 or missing: 32)\n"
         "  horiz   columns of the universe, 1 to 158 (0 or missing: 32)\n"
         "  rule    the rule number to start with, 1 to 32767 (0 or missing: 31718);\n"
         "          --rule gives any rule from 0 to 65535\n"
         "\n"
         "Options:\n" +
         cli::FormatOptions(kTable) +
         "\n"
         "An option begins with '--', '-r' or '-h'; any other argument is a number:\n"
         "blanks, a sign, then digits up to the first other character (no digits: 0).\n";
}

}  // namespace zelca
