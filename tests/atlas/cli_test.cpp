// zelca-atlas run as a separate process: its rows re-run with zelca-batch,
// identical atlases from identical options, shards and their merge, and every
// error with its exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "measure_brute_force.h"
#include "program_run.h"

namespace {

using zelca::test::ProgramResult;
using zelca::test::ReadFile;
using zelca::test::ShellQuote;
using zelca::test::WriteFile;

#if defined(ZELCA_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// True for files and folders alike, since access with F_OK asks only whether the name can be
// reached. A name under a missing parent is simply absent, so a test can ask for a file in an
// output folder that may not have been made.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The names in a folder (none when it is missing).
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  // The names come in the order readdir gives them, which is unspecified, so a caller that
  // compares several names sorts them first. A missing folder and an empty one both give an empty
  // list: a test that checks for "nothing written" passes in either case.
  return names;
}

// C linkage makes this the C library's own variable even inside the unnamed namespace. Start hands
// it to posix_spawn so that the child gets this process's environment, with what setenv has put
// there.
extern "C" char** environ;

// A program started in the background, both output streams into one file.
pid_t Start(const std::string& exe, const std::vector<std::string>& args, const std::string& output) {
  // Holds the program's path and arguments for the whole call. argv below points into these
  // strings, so nothing may be added to the list or changed in it once argv has been filled. The
  // path comes first because it is also the child's argv[0].
  std::vector<std::string> words = {exe};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in the child in the order they are added. Descriptor 1 must be opened on the
  // file before it is copied to 2: the other way round, the error stream would stay on this
  // process's own. Both then share one file offset, so their lines follow each other instead of
  // overwriting. O_TRUNC empties the log left by an earlier start.
  posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  // posix_spawn returns an error number and may leave the pid unset when it fails, so the pid is
  // put back to -1. The caller checks for a pid above 0 before it sends a signal: kill with -1
  // would go to every process it may reach.
  if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The exit code of a started program; -1 when it was ended by a signal, or
// when it had not ended after the given time (it is then killed).
int Wait(pid_t pid, std::chrono::milliseconds limit) {
  // The steady clock does not move when the system's time is set, so the limit is real elapsed
  // time.
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG, waitpid returns 0 as long as the program still runs, and its pid once it has
  // ended and its status has been collected. The loop polls every 5 ms, so a program that ends
  // quickly costs little waiting.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // The second waitpid collects the killed program so that no zombie stays behind. Its status
      // is dropped, and the caller sees the same -1 as for a program ended by a signal.
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A separator at the very end adds no empty item, so a file whose last line ends in a newline
// gives exactly as many items as it has lines: "a\nb\n" gives two. Empty items in the middle are
// kept, and an empty string gives none. For CSV rows, whose last fields may be empty, use Fields.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, sep)) out.push_back(item);
  return out;
}

// A CSV line's fields, the empty ones at its end too.
std::vector<std::string> Fields(const std::string& line) {
  // Begins with one empty field and opens another at each comma, so n commas give n + 1 fields:
  // "a,b," gives three, where Split would give two. The tests that count 23 fields depend on this.
  // Quotes have no meaning here.
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// The fixture runs both programs to their end, keeps their exit code and two output streams, and
// reads back the files they wrote. Names inside a test go through Path. The helpers are const and
// hold no state, so a test's only memory from one run to the next is its folder, and a folder name
// used twice is written over.
class AtlasCli : public zelca::test::TempDirTest {
 protected:
  ProgramResult Atlas(const std::vector<std::string>& args) const { return RunProgram(ZELCA_ATLAS_EXE, args); }
  ProgramResult Batch(const std::vector<std::string>& args) const { return RunProgram(ZELCA_BATCH_EXE, args); }

  // The CSV rows by rule, each a list of its fields.
  std::map<int, std::vector<std::string>> Rows(const std::string& csv_path) const {
    // The key is the number at the start of the row: stoi stops at the first comma. A rule that
    // comes twice keeps its last row only, so a CSV of several sizes has to be read line by line
    // instead.
    std::map<int, std::vector<std::string>> rows;
    const std::vector<std::string> lines = Split(ReadFile(csv_path), '\n');
    // After the options line and the header.
    for (size_t i = 2; i < lines.size(); ++i) rows[std::stoi(lines[i])] = Fields(lines[i]);
    return rows;
  }

  // A folder of stand-ins for the explorer's files (the atlas copies them
  // byte for byte, whatever they hold, but for explorer.html's link to the
  // program's page, which in the atlas's folder is the atlas).
  void MakeExplorerFiles(const std::string& dir, bool whole = true) const {
    // A failed ASSERT leaves only this helper, not the test that called it. The folder's name is
    // written into each file, so files copied from one folder cannot pass for those of another.
    // With whole false, zelca-explorer.js is left out, which makes an incomplete folder.
    ASSERT_EQ(RunProgram("/bin/mkdir", {"-p", Path(dir)}).code, 0);
    WriteFile(Path(dir + "/explorer.html"), "<!doctype html><title>" + dir + "</title>\n" + kProgramsPage + "\n");
    WriteFile(Path(dir + "/explorer-page.js"), "// the page of " + dir + "\n");
    if (whole) WriteFile(Path(dir + "/zelca-explorer.js"), std::string(300000, 'm') + dir + "\n");
  }

  // The explorer address of an atlas's page.
  std::string PageExplorer(const std::string& atlas_dir) const {
    // Finds the key at the start of a line of the page's data and takes the text up to the next
    // quote. The 14 skipped is the length of the searched text: the newline, the ten characters of
    // the quoted key, the colon, the space and the opening quote. No such key gives an empty
    // string.
    const std::string data = ReadFile(atlas_dir + "/atlas-data.js");
    const size_t at = data.find("\n\"explorer\": \"");
    if (at == std::string::npos) return "";
    const size_t from = at + 14;
    return data.substr(from, data.find('"', from) - from);
  }

  // Whether an atlas folder carries the explorer's files of dir, byte for byte.
  bool Carries(const std::string& atlas_dir, const std::string& dir) const {
    // Builds the expected text from the source folder and applies the one permitted change, the
    // link. An explorer.html copied without that change therefore counts as wrong. All three files
    // must be there, and a missing one is told by Exists before the contents are compared.
    for (const char* f : {"explorer.html", "explorer-page.js", "zelca-explorer.js"}) {
      const std::string copy = atlas_dir + "/" + f;
      std::string want = ReadFile(Path(dir + "/") + f);
      const size_t link = want.find(kProgramsPage);
      if (link != std::string::npos)
        want.replace(link, std::strlen(kProgramsPage), "<a href=\"index.html\">The atlas</a>");
      if (!Exists(copy) || ReadFile(copy) != want) return false;
    }
    return true;
  }
  // MakeExplorerFiles writes this link into explorer.html and Carries looks for it there, so both
  // must use the same text. If the program looked for another wording, the copy would keep this
  // link and Carries would return false.
  static constexpr const char* kProgramsPage = "<a href=\"index.html\">The program's page</a>";
};

TEST_F(AtlasCli, EveryRowIsTheRunOfZelcaBatch) {
  // A sample of rules: the known ones and a spread over the range.
  std::string rules = "0,1,21845,3855,31718,32768,65535";
  // Adds 34 rules, 97 to 63820, to the seven above, none of them twice. The row count checked
  // below is that of the list, 41. As Rows keeps one row for each rule, a repeated rule in the
  // list would make that check fail.
  for (int r = 97; r < 65536; r += 1931) rules += "," + std::to_string(r);
  const std::string out = Path("a");
  const std::vector<std::string> common = {"-s", "p=0.40", "--seed", "77"};
  std::vector<std::string> args = common;
  for (const char* a : {"-g", "150", "-r", rules.c_str(), "-o", out.c_str(), "23", "31"}) args.push_back(a);
  ASSERT_EQ(Atlas(args).code, 0);
  const auto rows = Rows(out + "/atlas.csv");
  ASSERT_EQ(rows.size(), Split(rules, ',').size());
  // The universe after g generations, written by zelca-batch.
  auto universe = [&](int rule, uint32_t g) {
    // Each call writes u.rle again, so the text is returned before the next call replaces it.
    // EXPECT is used because ASSERT works only in a function that returns nothing.
    std::vector<std::string> a = common;
    for (const std::string& s : {std::string("-r"), std::to_string(rule), std::string("-g"), std::to_string(g),
                                 std::string("-o"), Path("u.rle"), std::string("23"), std::string("31")})
      a.push_back(s);
    EXPECT_EQ(Batch(a).code, 0);
    return ReadFile(Path("u.rle"));
  };
  // Counts the rows that end in a cycle. Without the check on it at the end, a sample of undecided
  // rules alone would pass while the cycle checks never ran.
  int cyclic = 0;
  for (const auto& [rule, f] : rows) {
    // The fields of a row as these tests use them, counted from 0: rule, digits, class, transient,
    // period, generations, final live share, mean live share. Further on, 9 is the smallest rule
    // of the symmetry class, 11 and 12 are the shift, 13 and 14 the agreement between seeds and
    // the count of each class, and 15 to 18 the measures.
    const std::string cls = f[2];
    const uint32_t transient = std::stoul(f[3]), period = std::stoul(f[4]), generations = std::stoul(f[5]);
    // The live shares from zelca-batch's trace of the same generations.
    std::vector<std::string> a = common;
    for (const std::string& s : {std::string("-r"), std::to_string(rule), std::string("-g"),
                                 std::to_string(generations), std::string("--trace"), Path("t.csv"), std::string("-o"),
                                 Path("u.rle"), std::string("23"), std::string("31")})
      a.push_back(s);
    ASSERT_EQ(Batch(a).code, 0);
    const std::vector<std::string> trace = Split(ReadFile(Path("t.csv")), '\n');
    // The header, then one line for each generation from 0 up to and including the last: 150
    // generations make 152 lines.
    ASSERT_EQ(trace.size(), generations + 2) << rule;
    double sum = 0;
    // The live count is the second column of the trace. The mean is taken over generations + 1
    // states because the start counts as well, and is then divided by the 713 cells. The CSV has
    // six decimals, so rounding alone can put it up to 0.0000005 off, which the tolerance allows.
    for (size_t i = 1; i < trace.size(); ++i) sum += std::stod(Split(trace[i], ',')[1]);
    const double cells = 23 * 31;
    EXPECT_NEAR(std::stod(f[7]), sum / (generations + 1) / cells, 1e-6) << rule;
    EXPECT_NEAR(std::stod(f[6]), std::stod(Split(trace.back(), ',')[1]) / cells, 1e-6) << rule;
    // An undecided rule has found no repeat within the limit, so it must have run all 150
    // generations, and there is no cycle to check.
    if (cls == "undecided") {
      EXPECT_EQ(generations, 150u) << rule;
      continue;
    }
    ++cyclic;
    // A run stops at its first repeat, which comes one period after the transient: a transient of
    // 12 and a period of 3 end the run at generation 15.
    EXPECT_EQ(generations, transient + period) << rule;
    const std::string on_cycle = universe(rule, transient);
    EXPECT_EQ(universe(rule, transient + period), on_cycle) << rule;
    // Shows that the transient is not too long. If the states one generation earlier were also a
    // period apart and equal, the cycle would have begun there. With a transient of 0 there is no
    // earlier state.
    if (transient > 0) { EXPECT_NE(universe(rule, transient - 1), universe(rule, transient - 1 + period)) << rule; }
    // Shows that the period is not a multiple of the true one: no state in between may equal the
    // first on the cycle. For a period of 3 these are the states 1 and 2 generations on. At most
    // seven are tried, since each costs a run of zelca-batch.
    for (uint32_t d = 1; d < period && d < 8; ++d) { EXPECT_NE(universe(rule, transient + d), on_cycle) << rule; }
    if (cls == "dies") {
      // No live cell (state B inside, C on the border) after the header line.
      const std::string body = on_cycle.substr(on_cycle.find('\n', on_cycle.find("x = ")));
      EXPECT_EQ(body.find_first_of("BC"), std::string::npos) << rule;
    }
  }
  EXPECT_GT(cyclic, 5);
}

TEST_F(AtlasCli, SameOptionsSameAtlasOnAnyNumberOfThreads) {
  const std::vector<std::string> base = {"-q", "-r", "0-999", "-g", "300", "40", "50"};
  // Takes the extra options by value and puts them after the sizes, so both places for options are
  // used. Only the threads and the folder differ between the first two runs.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = base;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  ASSERT_EQ(Atlas(with({"-j", "1", "-o", Path("one")})).code, 0);
  ASSERT_EQ(Atlas(with({"-j", "7", "-o", Path("seven")})).code, 0);
  for (const char* f : {"atlas.csv", "atlas.png", "atlas-data.js", "atlas-plots.js", "atlas-page.js", "index.html"}) {
    // Checked first so that a file missing from both folders is not taken for two equal ones.
    ASSERT_TRUE(Exists(Path("one/") + f)) << f;
    EXPECT_EQ(ReadFile(Path("one/") + f), ReadFile(Path("seven/") + f)) << f;
  }
  // A different seed gives a different start and so other results.
  ASSERT_EQ(Atlas(with({"--seed", "2", "-o", Path("two")})).code, 0);
  // The counterpart to the comparisons above: the CSV really depends on the options, so its
  // equality there means something.
  EXPECT_NE(ReadFile(Path("one/atlas.csv")), ReadFile(Path("two/atlas.csv")));
}

TEST_F(AtlasCli, ShardsMergedAreTheWholeAtlas) {
  // The two ranges hold 300 and 536 rules, 836 together. That does not divide by three, so the
  // shards cannot all be the same size, and the gap between the ranges has to survive the merge.
  const std::vector<std::string> base = {"-q", "-r", "100-399,65000-65535", "-g", "200", "-s", "p=0.20", "30", "29"};
  std::vector<std::string> whole = base;
  whole.insert(whole.end(), {"-o", Path("whole")});
  ASSERT_EQ(Atlas(whole).code, 0);
  // The word merge comes first, so parts[k] is the path of shard k. The cases below rely on this
  // when they put together wrong sets of parts.
  std::vector<std::string> parts = {"merge"};
  for (int k = 1; k <= 3; ++k) {
    std::vector<std::string> a = base;
    a.insert(a.end(), {"--shard", std::to_string(k) + "/3", "-o", Path("parts")});
    ASSERT_EQ(Atlas(a).code, 0);
    parts.push_back(Path("parts/part-" + std::to_string(k) + "-of-3.csv"));
  }
  parts.insert(parts.end(), {"-o", Path("merged")});
  const ProgramResult m = Atlas(parts);
  ASSERT_EQ(m.code, 0) << m.err;
  for (const char* f : {"atlas.csv", "atlas.png", "atlas-data.js"}) {
    EXPECT_EQ(ReadFile(Path("merged/") + f), ReadFile(Path("whole/") + f)) << f;
  }
  // A part left out, a part given twice, a part of other options.
  struct Case {
    // The arguments of a merge that must be refused, a piece of its message, and whether it runs
    // under the address space limit.
    std::vector<std::string> args;
    std::string message;
    bool memory_limited = false;
  };
  std::vector<std::string> other = {
      "-q",  "-r", "100-399,65000-65535", "-g", "201", "-s", "p=0.20", "30", "29", "--shard",
      "2/3", "-o", Path("other")};
  ASSERT_EQ(Atlas(other).code, 0);
  // A part whose first row claims more generations than the atlas runs, and
  // one with Windows line ends.
  std::vector<std::string> lines = Split(ReadFile(parts[1]), '\n');  // the options, the header, the rows
  // The first row of shard 1 is that of rule 100, the rule the expected message names. The changed
  // row still agrees with itself: 999000 + 999 = 999999 generations, and the class in field 14 is
  // the one in field 2. It is the atlas's limit of 200 that has to catch it.
  std::vector<std::string> f = Fields(lines[2]);
  ASSERT_EQ(f.size(), 23u) << lines[2];
  f[2] = "periodic";
  f[14] = "periodic:1";
  f[3] = "999000";
  f[4] = "999";
  f[5] = "999999";
  lines[2] = f[0];
  for (size_t i = 1; i < f.size(); ++i) lines[2] += "," + f[i];
  std::string edited, crlf;
  for (const std::string& line : lines) {
    edited += line + "\n";
    crlf += line + "\r\n";
  }
  WriteFile(Path("edited.csv"), edited);
  WriteFile(Path("crlf.csv"), crlf);
  // 30 MB of commas on one line after the part's first two.
  WriteFile(Path("commas.csv"), lines[0] + "\n" + lines[1] + "\n" + std::string(30 << 20, ',') + "\n");
  // In the long line, 30 << 20 is 31457280 commas and so 31457281 fields, the number in the
  // message. /dev/zero never ends, so that merge can finish only if the program stops reading at
  // its own limit. The output folder is the same in every case because none may create it.
  const std::vector<Case> cases = {
      {{"merge", Path("edited.csv"), parts[2], parts[3], "-o", Path("bad")},
       ":3: rule 100: generations 999999 above the atlas's 200"},
      {{"merge", Path("crlf.csv"), parts[2], parts[3], "-o", Path("bad")}, "crlf.csv:1: the line ends in CR LF"},
      // In memory near the part's size: within 256 MB of address space
      // (where no sanitizer reserves its own).
      {{"merge", Path("commas.csv"), parts[2], parts[3], "-o", Path("bad")},
       "commas.csv:3: expected 23 fields, found 31457281",
       true},
      {{"merge", parts[1], parts[2], "-o", Path("bad")}, "is in no part"},
      {{"merge", parts[1], parts[2], parts[3], parts[2], "-o", Path("bad")}, "overlap"},
      {{"merge", parts[1], Path("other/part-2-of-3.csv"), parts[3], "-o", Path("bad")}, "other options"},
      {{"merge", parts[1], Path("nothing.csv"), "-o", Path("bad")}, "nothing.csv"},
      {{"merge", parts[1], Path("whole/atlas.csv"), "-o", Path("bad")}, "not a part of an atlas"},
      {{"merge", "-o", Path("bad")}, "no part files"},
      {{"merge", parts[1], "/dev/zero", "-o", Path("bad")}, "/dev/zero' is larger than 64 MB"},
  };
  for (const Case& c : cases) {
    // The shell takes the word after the script as $0 and the rest as "$@", so the arguments reach
    // the program without further quoting. ulimit counts in units of 1024 bytes: 262144 of them
    // are 256 MB. With exec the program replaces the shell, so the exit code is its own.
    std::vector<std::string> limited = {"-c", "ulimit -v 262144 && exec \"$0\" \"$@\"", ZELCA_ATLAS_EXE};
    limited.insert(limited.end(), c.args.begin(), c.args.end());
    const ProgramResult r = c.memory_limited && !kSanitized ? RunProgram("/bin/sh", limited) : Atlas(c.args);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // One newline means one message: a second complaint about the same input, or a summary after
    // it, would fail here.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(Path("bad"))) << c.message;
  }
}

TEST_F(AtlasCli, APatternStartsPartsAreMergedAnywhereAndOnlyWithThatPattern) {
  // The shards run in their own folder with a relative pattern name; the
  // merge runs from another folder.
  ASSERT_EQ(::mkdir(Path("work").c_str(), 0755), 0);
  WriteFile(Path("work/g.rle"), "x = 3, y = 3\nbo$2bo$3o!\n");
  const std::string atlas = ShellQuote(ZELCA_ATLAS_EXE);
  // The pattern is named as g.rle, relative to the work folder, while the merge below starts in
  // this process's own folder. A merge that took the name as it was typed would look in the wrong
  // place. The && chain stops at the first run that fails and gives its code.
  const std::string shards = "cd " + ShellQuote(Path("work")) + " && " + atlas +
                             " -q -r 0-299 -g 120 -s g.rle --shard 1/2 -o parts 17 19 && " + atlas +
                             " -q -r 0-299 -g 120 -s g.rle --shard 2/2 -o parts 17 19 && " + atlas +
                             " -q -r 0-299 -g 120 -s g.rle -o whole 17 19";
  ASSERT_EQ(RunProgram("/bin/sh", {"-c", shards}).code, 0);
  const std::vector<std::string> merge = {"merge", Path("work/parts/part-1-of-2.csv"),
                                          Path("work/parts/part-2-of-2.csv"), "-o", Path("merged")};
  const ProgramResult m = Atlas(merge);
  ASSERT_EQ(m.code, 0) << m.err;
  for (const char* f : {"atlas.csv", "atlas.png", "atlas-data.js"}) {
    EXPECT_EQ(ReadFile(Path("merged/") + f), ReadFile(Path("work/whole/") + f)) << f;
  }
  // The pattern changed after the shards ran: refused, nothing written.
  WriteFile(Path("work/g.rle"), "x = 3, y = 3\nbo$2bo$2o!\n");
  // The pattern has lost one cell but keeps its name and its box of 3 by 3, so only its contents
  // can show the change. A new output folder is needed because the first merge has already made
  // the other one.
  std::vector<std::string> again = merge;
  again.back() = Path("again");
  const ProgramResult r = Atlas(again);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("the pattern file '"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("g.rle' has changed"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(Exists(Path("again")));
}

TEST_F(AtlasCli, AFailedWriteLeavesTheEarlierAtlasWhole) {
  // A file size limit makes writing fail as a full disk does (EFBIG): the
  // new atlas's CSV does not fit, its smaller files would.
  // The explorer's files the folder carries go with the rest.
  MakeExplorerFiles("site");
  // Both runs write to the same folder from the same rules, 4096 rows each. Only the generations
  // differ, 50 and then 60, so a file of the second run that had replaced an earlier one would
  // show in the comparison.
  const std::vector<std::string> base = {"-q",         "-r", "0-4095", "-o", Path("a"), "--explorer-files",
                                         Path("site"), "30", "30"};
  std::vector<std::string> first = base;
  first.insert(first.end(), {"-g", "50"});
  ASSERT_EQ(Atlas(first).code, 0);
  const char* const files[] = {"atlas.csv",        "atlas.png",         "atlas-data.js",
                               "atlas-plots.js",   "atlas-page.js",     "explorer.html",
                               "explorer-page.js", "zelca-explorer.js", "index.html"};
  std::map<std::string, std::string> before;
  for (const char* f : files) before[f] = ReadFile(Path("a/") + f);
  constexpr rlim_t kLimit = 300000;
  // These two checks hold up the test's premise: the CSV must be clearly above the limit and the
  // page's data below it. If a change to the formats broke that, the test would stop here instead
  // of passing without a failed write in the middle of an atlas.
  ASSERT_GT(before["atlas.csv"].size(), kLimit + 50000);
  ASSERT_LT(before["atlas-data.js"].size(), kLimit);
  // The limit is inherited by the program run; this process writes nothing
  // that large meanwhile.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limit = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so this process can raise the
  // soft one again without special rights. Going over the limit also sends SIGXFSZ, which by
  // default ends a program: the exit code 1 expected below can come only from a run that got the
  // write error instead.
  limit.rlim_cur = kLimit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::vector<std::string> second = base;
  second.insert(second.end(), {"-g", "60"});
  const ProgramResult r = Atlas(second);
  // The old limit is put back before the run's result is checked, so a failed check cannot leave
  // the limit on for the tests that follow in this process.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("atlas.csv"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  for (const char* f : files) EXPECT_EQ(ReadFile(Path("a/") + f), before[f]) << f;
  // The full list of names, not just the files' contents, shows that the failed run has left no
  // temporary or half-written file behind. It is sorted because FolderEntries gives no fixed
  // order.
  std::vector<std::string> names = FolderEntries(Path("a"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"atlas-data.js", "atlas-page.js", "atlas-plots.js", "atlas.csv", "atlas.png",
                                      "explorer-page.js", "explorer.html", "index.html", "zelca-explorer.js"}));
}

TEST_F(AtlasCli, AnMpiJobOfFourRanksMakesTheSameAtlas) {
  if (std::string(ZELCA_MPIEXEC).empty()) GTEST_SKIP() << "built without MPI";
  const std::vector<std::string> base = {"-q", "-r", "0-2999,40000-40999", "-g", "400", "-s", "p=0.40", "61", "47"};
  std::vector<std::string> one = base;
  one.insert(one.end(), {"-o", Path("one")});
  ASSERT_EQ(Atlas(one).code, 0);
  // Four ranks on one machine, also one with fewer cores (--oversubscribe),
  // as root too (a container's user).
  std::vector<std::string> job = {"--oversubscribe", "-n", "4", ZELCA_ATLAS_EXE, "--mpi"};
  job.insert(job.end(), base.begin(), base.end());
  job.insert(job.end(), {"-o", Path("mpi")});
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  const ProgramResult r = RunProgram(ZELCA_MPIEXEC, job);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* f : {"atlas.csv", "atlas.png", "atlas-data.js", "index.html"}) {
    EXPECT_EQ(ReadFile(Path("mpi/") + f), ReadFile(Path("one/") + f)) << f;
  }
}

TEST_F(AtlasCli, AnMpiJobOfSeveralSeedsSizesAndClassesMakesTheSameCsv) {
  if (std::string(ZELCA_MPIEXEC).empty()) GTEST_SKIP() << "built without MPI";
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  // The first job makes 2001 rules x 3 seeds x 3 sizes = 18009 runs but only 6003 rows, one for
  // each rule and size. Its seeds are not in rising order, and that order decides which seed's row
  // is kept, so ranks that sorted them could give another CSV. The second has square sizes because
  // --by-symmetry-class needs them.
  const std::vector<std::vector<std::string>> runs = {
      {"-q", "-r", "0-1999,31718", "-g", "200", "--seeds", "3,1,2", "--sizes", "21x17,12,30x8", "--csv-only"},
      {"-q", "-r", "0-1999", "-g", "200", "--seeds", "1-3", "--sizes", "14,9", "--topology", "torus", "--csv-only",
       "--by-symmetry-class"},
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    // The number goes into the folder names, so the second job cannot be compared with files left
    // by the first.
    const std::string n = std::to_string(i);
    std::vector<std::string> one = runs[i];
    one.insert(one.end(), {"-o", Path("one" + n)});
    ASSERT_EQ(Atlas(one).code, 0);
    std::vector<std::string> job = {"--oversubscribe", "-n", "3", ZELCA_ATLAS_EXE, "--mpi"};
    job.insert(job.end(), runs[i].begin(), runs[i].end());
    job.insert(job.end(), {"-o", Path("mpi" + n)});
    const ProgramResult r = RunProgram(ZELCA_MPIEXEC, job);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("mpi" + n + "/atlas.csv")), ReadFile(Path("one" + n + "/atlas.csv"))) << n;
  }
}

TEST_F(AtlasCli, MpiRanksStartedWithOtherOptionsRefuseTheJob) {
  if (std::string(ZELCA_MPIEXEC).empty()) GTEST_SKIP() << "built without MPI";
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  const std::string exe = ZELCA_ATLAS_EXE;
  struct Case {
    std::vector<std::string> root;     // rank 0's options
    std::vector<std::string> workers;  // the others'
  };
  // The two sides of each pair differ in one thing: the rules, the generations, the seed, the
  // size, then the topology. Each must be enough by itself to have the job refused.
  const std::vector<Case> cases = {
      {{"-r", "0-65535", "-g", "10"}, {"-r", "0-9", "-g", "10"}},
      {{"-r", "0-99", "-g", "10"}, {"-r", "0-99", "-g", "20"}},
      {{"-r", "0-99", "-g", "10", "--seed", "1"}, {"-r", "0-99", "-g", "10", "--seed", "2"}},
      {{"-r", "0-99", "-g", "10", "40", "40"}, {"-r", "0-99", "-g", "10", "40", "41"}},
      {{"-r", "0-99", "-g", "10"}, {"-r", "0-99", "-g", "10", "--topology", "torus"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> job = {"--oversubscribe", "-n", "1", exe, "--mpi", "-q", "-o", Path("out")};
    job.insert(job.end(), c.root.begin(), c.root.end());
    // The colon starts a second program within the same job. The one process before it is rank 0
    // and the two after it are ranks 1 and 2, which are the numbers the messages below name.
    job.insert(job.end(), {":", "-n", "2", exe, "--mpi", "-q", "-o", Path("elsewhere")});
    job.insert(job.end(), c.workers.begin(), c.workers.end());
    const ProgramResult r = RunProgram(ZELCA_MPIEXEC, job);
    // Only a code other than 0 is asked for, because this is the exit code of mpiexec and not that
    // of a rank. Both streams are searched next, so it does not matter on which one mpiexec passes
    // the ranks' lines on.
    EXPECT_NE(r.code, 0) << c.workers[1];
    // Each rank says it once.
    const std::string err = r.err + r.out;
    EXPECT_NE(err.find("zelca-atlas: --mpi: 2 ranks were started with other options than rank 0"), std::string::npos)
        << err;
    EXPECT_NE(err.find("zelca-atlas: --mpi: rank 1 was started with other options than rank 0"), std::string::npos)
        << err;
    EXPECT_NE(err.find("zelca-atlas: --mpi: rank 2 was started with other options than rank 0"), std::string::npos)
        << err;
    EXPECT_TRUE(FolderEntries(Path("out")).empty()) << c.workers[1];
  }
}

// The measures of a sample of rules, both topologies, against the brute
// force from the start zelca-batch lays (its generation 0 as a PBM); the
// same atlas from two shards merged; the page's data with the measures as
// plotted columns, and without --measures four empty columns.
TEST_F(AtlasCli, MeasuresAreThoseOfTheBruteForceAndSurviveShardsAndMerge) {
  std::string rules = "0,255,3855,13107,21845,31718,65535";
  for (int r = 211; r < 65536; r += 4099) rules += "," + std::to_string(r);
  for (const char* topology : {"bounded", "torus"}) {
    const std::vector<std::string> common = {"-s", "p=0.40", "--seed", "5", "--topology", topology};
    std::vector<std::string> start = common;
    // With -g 0 zelca-batch runs no generation and writes the start itself. The brute force begins
    // from these cells, so it shares the start with the atlas but none of its stepping.
    start.insert(start.end(), {"-g", "0", "-f", "pbm", "-o", Path("start.pbm"), "13", "17"});
    ASSERT_EQ(Batch(start).code, 0);
    const std::vector<std::string> pbm = Split(ReadFile(Path("start.pbm")), '\n');
    // Two header lines and 13 rows of cells. The loop below begins after the header, whose digits
    // would otherwise be read as cells, and takes only 0 and 1, so spaces between the cells do no
    // harm. That must leave 13 x 17 = 221 cells.
    ASSERT_EQ(pbm.size(), 15u);
    zelca::atlas::test::Cells cells;
    for (size_t v = 2; v < pbm.size(); ++v)
      for (char c : pbm[v])
        if (c == '0' || c == '1') cells.push_back(static_cast<uint8_t>(c - '0'));
    ASSERT_EQ(cells.size(), 13u * 17u);
    std::vector<std::string> args = common;
    args.insert(args.end(), {"-q", "-g", "90", "-r", rules, "--measures", "--damage-generations", "40"});
    std::vector<std::string> whole = args;
    whole.insert(whole.end(), {"-o", Path("whole"), "13", "17"});
    ASSERT_EQ(Atlas(whole).code, 0);
    const zelca::atlas::test::Grid grid{13, 17, std::string(topology) == "torus"};
    // One buffer serves every call of fixed. Each call returns a string of its own, so several
    // results can stand in one expression. The numbers are compared as text with six decimals,
    // just as the CSV holds them.
    char six[32];
    auto fixed = [&](double v) {
      std::snprintf(six, sizeof six, "%.6f", v);
      return std::string(six);
    };
    for (const auto& [rule, f] : Rows(Path("whole/atlas.csv"))) {
      ASSERT_EQ(f.size(), 23u);
      // Gets the generations that this rule really ran, field 5, and not the limit of 90, since a
      // rule that reached its cycle stopped earlier. The damage is followed for 40 generations,
      // the value given on the command line.
      const auto e = zelca::atlas::test::BruteForce(grid, cells, static_cast<uint16_t>(rule), std::stoul(f[5]), 40);
      // The max turns an entropy a hair below zero, or a negative zero, into plain 0. Otherwise it
      // would print as -0.000000 and differ from the CSV in text alone.
      EXPECT_EQ(f[15] + "," + f[16] + "," + f[17] + "," + f[18], fixed(e.activity) + "," + fixed(e.damage) + "," +
                                                                     std::to_string(e.radius) + "," +
                                                                     fixed(std::max(0.0, e.entropy)))
          << topology << " rule " << rule;
    }
    std::vector<std::string> merge = {"merge"};
    for (int k = 1; k <= 2; ++k) {
      std::vector<std::string> a = args;
      a.insert(a.end(), {"--shard", std::to_string(k) + "/2", "-o", Path("parts"), "13", "17"});
      ASSERT_EQ(Atlas(a).code, 0);
      merge.push_back(Path("parts/part-" + std::to_string(k) + "-of-2.csv"));
    }
    // The part's options line records that the measures are on and for how many generations damage
    // is followed, so the merge, which is given no such options, can write the same atlas.
    EXPECT_NE(ReadFile(merge[1]).find(" measures=on damage_generations=40 "), std::string::npos);
    merge.insert(merge.end(), {"-o", Path("merged")});
    ASSERT_EQ(Atlas(merge).code, 0);
    for (const char* file : {"atlas.csv", "atlas-data.js"}) {
      EXPECT_EQ(ReadFile(Path("merged/") + file), ReadFile(Path("whole/") + file)) << file;
    }
    const std::string data = ReadFile(Path("whole/atlas-data.js"));
    EXPECT_NE(data.find("{\"key\": \"activity\", \"label\": "), std::string::npos);
    EXPECT_NE(data.find("\"damageRadius\": ["), std::string::npos);
    EXPECT_NE(data.find("\"scatter\": [\"activity\", \"damage\"]"), std::string::npos);
  }
  ASSERT_EQ(Atlas({"-q", "-r", "0-3", "-g", "9", "-o", Path("plain"), "9", "9"}).code, 0);
  for (const auto& [rule, f] : Rows(Path("plain/atlas.csv"))) {
    EXPECT_EQ(f.size(), 23u);
    // The columns are still there but empty, so a row has 23 fields with or without the measures
    // and readers can go by position.
    EXPECT_EQ(f[15] + f[16] + f[17] + f[18], "") << rule;
  }
  const std::string data = ReadFile(Path("plain/atlas-data.js"));
  EXPECT_NE(data.find("\"activity\": \"\",\n"), std::string::npos);
  EXPECT_EQ(data.find("{\"key\": \"activity\""), std::string::npos);
}

TEST_F(AtlasCli, SeveralSeedsGiveTheMajorityClassAndTheFirstSeedsRowOfIt) {
  // Rules whose class depends on the seed: a small universe, sparse starts.
  const std::vector<std::string> base = {"-q", "-r", "30000-32047", "-g", "60", "-s", "p=0.20", "--csv-only", "9", "9"};
  // Runs the same rules with the given seeds and returns the rows. It is called once with all
  // three seeds and then once for each alone, so the combined row can be worked out again from the
  // single ones.
  auto run = [&](const std::string& seeds, const std::string& out) {
    std::vector<std::string> a = base;
    a.insert(a.end(), {"--seeds", seeds, "-o", Path(out)});
    EXPECT_EQ(Atlas(a).code, 0);
    return Rows(Path(out + "/atlas.csv"));
  };
  const std::vector<std::string> seeds = {"4", "2", "9"};
  const auto all = run("4,2,9", "all");
  // In the order of the seeds' list, 4, 2, 9, and not by size. The search for the first seed
  // further down depends on that order.
  std::vector<std::map<int, std::vector<std::string>>> each;
  for (const std::string& seed : seeds) each.push_back(run(seed, "s" + seed));
  const char* const order[] = {"dies", "fixed", "full", "periodic", "travelling", "undecided"};
  int split = 0;
  for (const auto& [rule, f] : all) {
    std::map<std::string, int> count;
    for (const auto& one : each) ++count[one.at(rule)[2]];
    // The majority, ties in the classes' order; its count over 3 seeds.
    std::string majority;
    // Only a larger count replaces the class found so far, so the earlier one in the order wins a
    // tie. If the seeds give periodic, dies and fixed, each counts 1 and dies wins, with a share
    // of 0.333333. Asking count.count first matters: count[c] for an absent class would add it,
    // and the size read below would be wrong.
    for (const char* c : order)
      if (count.count(c) != 0 && (majority.empty() || count[c] > count[majority])) majority = c;
    // An ASSERT because the search for the first seed has no end of its own: it needs a majority
    // that at least one seed really gave.
    ASSERT_EQ(f[2], majority) << rule;
    char share[16];
    std::snprintf(share, sizeof share, "%.6f", count[majority] / 3.0);
    EXPECT_EQ(f[13], share) << rule;
    split += count.size() > 1 ? 1 : 0;
    // The row of the first seed (in the list's order) that gave it.
    size_t first = 0;
    while (each[first].at(rule)[2] != majority) ++first;
    const std::vector<std::string>& own = each[first].at(rule);
    // Fields 13 and 14 are left out of both loops. They describe how the seeds agree, so they
    // differ between the combined row and that of one seed. All the others must come from one and
    // the same run.
    for (size_t k = 0; k < 13; ++k) EXPECT_EQ(f[k], own[k]) << rule << " field " << k;
    for (size_t k = 15; k < 23; ++k) EXPECT_EQ(f[k], own[k]) << rule << " field " << k;
    // One seed: agreement 1 and a count of 1.
    EXPECT_EQ(own[13], "1.000000");
    EXPECT_EQ(own[14], own[2] + ":1");
  }
  // Enough rules must give different classes for different seeds. If every seed agreed, the
  // majority, the ties and the choice of row would not be tested at all.
  EXPECT_GT(split, 10);
  // The options line names the seeds in their order.
  const std::string csv = ReadFile(Path("all/atlas.csv"));
  EXPECT_NE(csv.substr(0, csv.find('\n')).find(" seeds=4,2,9 "), std::string::npos) << csv.substr(0, 200);
}

TEST_F(AtlasCli, BySymmetryClassesEveryRuleHasItsRepresentativesRun) {
  // Square and on a torus, so that turning or mirroring the universe gives one of the same shape.
  // Rule 31718 stands outside the range so that a class whose smallest rule may be missing from
  // the list can occur.
  const std::vector<std::string> base = {"-q",         "-r",         "0-4095,31718", "-g", "80",
                                         "--csv-only", "--topology", "torus",        "12", "12"};
  auto run = [&](const std::string& out, bool by_class) {
    std::vector<std::string> a = base;
    a.insert(a.end(), {"-o", Path(out)});
    if (by_class) a.push_back("--by-symmetry-class");
    EXPECT_EQ(Atlas(a).code, 0);
    return Rows(Path(out + "/atlas.csv"));
  };
  const auto every = run("every", false);
  const auto by_class = run("classes", true);
  ASSERT_EQ(by_class.size(), every.size());
  int differ = 0;
  for (const auto& [rule, f] : by_class) {
    const int rep = std::stoi(f[9]);
    // The class's smallest rule and the rule's digits belong to the rule and not to its run, so
    // they must be the same whichever run the row reports.
    ASSERT_EQ(f[9], every.at(rule)[9]);
    ASSERT_EQ(f[1], every.at(rule)[1]);
    // A class's smallest rule has its own run; any other member the run of
    // its class's smallest rule (moved by the symmetry between them).
    if (rule == rep) {
      EXPECT_EQ(f, every.at(rule)) << rule;
    } else {
      // The class's smallest rule is not always in the list.
      if (every.count(rep) != 0) {
        // Class, times and live shares do not change when a universe is turned or mirrored, so
        // they equal those of the smallest rule. The shift in fields 11 and 12 does change, as a
        // move to the right can become a move down, and so it is not compared.
        for (size_t k : {2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(f[k], every.at(rep)[k]) << rule << " field " << k;
      }
      differ += f[2] != every.at(rule)[2] ? 1 : 0;
    }
  }
  // Members whose own run from the same start differs.
  EXPECT_GT(differ, 0);
  const std::string csv = ReadFile(Path("classes/atlas.csv"));
  EXPECT_NE(csv.substr(0, csv.find('\n')).find(" by_symmetry_class=1 "), std::string::npos);
}

TEST_F(AtlasCli, RulesFromAFileOrStandardInput) {
  WriteFile(Path("rules.txt"), "# the shift rules\n21845, 3855\n\n13107 # right\n255\n10-12,7\n");
  auto atlas_of = [&](const std::vector<std::string>& rules_args, const std::string& out) {
    std::vector<std::string> a = {"-q", "--csv-only", "-g", "30", "-o", Path(out), "15", "15"};
    a.insert(a.end(), rules_args.begin(), rules_args.end());
    EXPECT_EQ(Atlas(a).code, 0);
    return ReadFile(Path(out + "/atlas.csv"));
  };
  // The same eight rules as in the file, here in rising order and without comments, blank lines or
  // spaces. As the CSVs must be equal, the order in which a file lists the rules has no effect on
  // the rows.
  const std::string listed = atlas_of({"-r", "7,10-12,255,3855,13107,21845"}, "listed");
  EXPECT_EQ(atlas_of({"--rules-from", Path("rules.txt")}, "file"), listed);
  // The last line of the input has no newline and must still be read. The shell gets the program
  // as $0 and the output folder as $1, so neither needs quoting inside the script.
  const ProgramResult piped = RunProgram(
      "/bin/sh",
      {"-c", "printf '255\\n3855,13107\\n21845\\n7,10-12' | \"$0\" -q --csv-only -g 30 --rules-from - -o \"$1\" 15 15",
       ZELCA_ATLAS_EXE, Path("piped")});
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(ReadFile(Path("piped/atlas.csv")), listed);
  // Errors name the line.
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"1\n2\n70000\n", "bad.txt:3: '70000' is not a rule or a range of rules from 0 to 65535"},
      {"1,\n", "bad.txt:1: an empty item (two commas, or one at an end)"},
      {"\n\n9-3\n", "bad.txt:3: '9-3' is an empty range"},
      {"# nothing\n\n", "bad.txt: no rules in it"},
  };
  for (const Case& c : cases) {
    WriteFile(Path("bad.txt"), c.text);
    // Run from inside the test's folder so that the file can be given by its bare name. The
    // message then holds no changing path, and the whole error output can be compared exactly.
    const ProgramResult in_dir = RunProgram(
        "/bin/sh", {"-c", "cd \"$1\" && exec \"$0\" --rules-from bad.txt -o bad", ZELCA_ATLAS_EXE, Path("")});
    EXPECT_EQ(in_dir.code, 2) << c.text;
    EXPECT_EQ(in_dir.err, "zelca-atlas: " + c.message + "\n") << c.text;
    EXPECT_FALSE(Exists(Path("bad")));
  }
}

TEST_F(AtlasCli, CsvOnlyAndSeveralSizes) {
  // --csv-only: atlas.csv alone, no explorer looked for.
  ASSERT_EQ(Atlas({"-q", "--csv-only", "-r", "0-99", "-g", "40", "-o", Path("one"), "11", "13"}).code, 0);
  // The list must be exactly this one name, which rules out a page, a picture and any temporary
  // file.
  EXPECT_EQ(FolderEntries(Path("one")), std::vector<std::string>{"atlas.csv"});
  ASSERT_EQ(
      Atlas({"-q", "-r", "0-99", "-g", "40", "--explorer", "../explorer.html", "-o", Path("page"), "11", "13"}).code,
      0);
  EXPECT_EQ(ReadFile(Path("one/atlas.csv")), ReadFile(Path("page/atlas.csv")));
  // Several sizes: the rows of each size in the sizes' order, each size's
  // rows those of an atlas of that size alone.
  ASSERT_EQ(Atlas({"-q", "--csv-only", "-r", "0-99", "-g", "40", "--seeds", "1-2", "--sizes", "11x13,9,6x20", "-o",
                   Path("sizes")})
                .code,
            0);
  const std::vector<std::string> lines = Split(ReadFile(Path("sizes/atlas.csv")), '\n');
  // The options line and the header, then 100 rows for each of the three sizes. The two seeds add
  // no rows, since they are combined into one for each rule.
  ASSERT_EQ(lines.size(), 2u + 300u);
  EXPECT_EQ(lines[0].rfind("# zelca-atlas rows=11,9,6 columns=13,9,20 ", 0), 0u) << lines[0];
  size_t at = 2;
  for (const auto& [rows, cols] :
       std::vector<std::pair<std::string, std::string>>{{"11", "13"}, {"9", "9"}, {"6", "20"}}) {
    ASSERT_EQ(
        Atlas({"-q", "--csv-only", "-r", "0-99", "-g", "40", "--seeds", "1-2", "-o", Path("alone"), rows, cols}).code,
        0);
    const std::vector<std::string> alone = Split(ReadFile(Path("alone/atlas.csv")), '\n');
    ASSERT_EQ(alone.size(), 102u);
    for (size_t i = 2; i < alone.size(); ++i, ++at) EXPECT_EQ(lines[at], alone[i]) << rows << "x" << cols;
  }
  // Shards of several sizes merged into one CSV.
  for (const char* k : {"1/2", "2/2"}) {
    ASSERT_EQ(Atlas({"-q", "-r", "0-99", "-g", "40", "--seeds", "1-2", "--sizes", "11x13,9,6x20", "--shard", k, "-o",
                     Path("parts")})
                  .code,
              0);
  }
  ASSERT_EQ(
      Atlas({"merge", Path("parts/part-1-of-2.csv"), Path("parts/part-2-of-2.csv"), "--csv-only", "-o", Path("merged")})
          .code,
      0);
  EXPECT_EQ(ReadFile(Path("merged/atlas.csv")), ReadFile(Path("sizes/atlas.csv")));
  // The same parts as before, now without --csv-only. A page shows one size, so the merge is
  // refused as a wrong use of the options and not as a failed write.
  const ProgramResult page =
      Atlas({"merge", Path("parts/part-1-of-2.csv"), Path("parts/part-2-of-2.csv"), "-o", Path("nopage")});
  EXPECT_EQ(page.code, 2);
  EXPECT_NE(page.err.find("several sizes make one CSV alone"), std::string::npos) << page.err;
  // The summary counts every row.
  const ProgramResult summary =
      Atlas({"--csv-only", "-r", "0-99", "-g", "40", "--sizes", "11x13,9", "-o", Path("summary")});
  EXPECT_EQ(summary.err.rfind("zelca-atlas: 100 rules at 2 sizes: ", 0), 0u) << summary.err;
  int total = 0;
  // The search starts at 13, just past "zelca-atlas: ", and so finds the colon after the sizes.
  // What follows is a list of counts with commas between them. stoi skips the space before each
  // number and stops at the word after it. The counts must add up to 100 rules x 2 sizes = 200.
  for (const std::string& part : Split(summary.err.substr(summary.err.find(": ", 13) + 2), ','))
    total += std::stoi(part);
  EXPECT_EQ(total, 200) << summary.err;
}

TEST_F(AtlasCli, HelpAndVersionRunNothing) {
  // Answered whatever else is given; nothing is run or written.
  const ProgramResult help = Atlas({"--help", "-o", Path("never")});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: zelca-atlas [options] [vert [horiz]]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  // The version is also answered after the word merge, although no part files are given, which
  // would otherwise be an error.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version", "-o", Path("never")}, {"merge", "--version"}}) {
    const ProgramResult v = Atlas(args);
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out, "zelca-atlas " ZELCA_VERSION "\n");
    EXPECT_EQ(v.err, "");
  }
  EXPECT_FALSE(Exists(Path("never")));
}

TEST_F(AtlasCli, BadInputIsOneLineAndExitCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string names;  // the message names it
  };
  // Several cases sit just past a limit or break only one of two. A universe of 60000 by 60000 has
  // sides within the 1048576 allowed but 3600000000 cells, more than 2147483648. The seeds 0-70000
  // are 70001, above 65536. 4294967296 is one more than the largest number of generations.
  const std::vector<Case> cases = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"-r", "70000"}, "70000"},
      {{"-r", "9-3"}, "9-3"},
      {{"-r", ""}, "--rules"},
      {{"-g", "-5"}, "-5"},
      {{"-g", "lots"}, "lots"},
      {{"--seed", "x"}, "x"},
      {{"-s", "sideways"}, "sideways"},
      {{"-s", "p=0.33"}, "p=0.33"},
      {{"-s", "missing/pattern.rle"}, "missing/pattern.rle"},
      {{"--shard", "4/3"}, "4/3"},
      {{"--shard", "1/2", "--mpi"}, "--mpi"},
      {{"-j", "0"}, "0"},
      {{"10", "10", "10"}, "10"},
      {{"--topology", "sphere"}, "'sphere' is not bounded or torus"},
      {{"--topology"}, "--topology"},
      {{"2000000", "5"}, "universe of 2000000 by 5 cells: a side is at most 1048576"},
      {{"60000", "60000"}, "universe of 60000 by 60000 cells: at most 2147483648 cells"},
      {{"99999999999999999999999", "5"}, "a side is at most 1048576"},
      {{"-g"}, "-g"},
      {{"--explorer", "../explorer page.html"}, "'../explorer page.html' is not a relative path"},
      {{"--explorer", "javascript:alert(1)"}, "javascript:alert(1)"},
      {{"merge", "p.csv", "--explorer", "http://host/\"x"}, "--explorer"},
      {{"--damage-generations", "10"}, "--damage-generations goes with --measures"},
      {{"--measures", "--damage-generations", "-1"}, "'-1' is not a number of generations (0 to 4294967295)"},
      {{"--measures", "--damage-generations", "4294967296"}, "'4294967296'"},
      {{"--measures", "--damage-generations", "ten"}, "'ten'"},
      {{"--measures", "--damage-generations"}, "--damage-generations"},
      {{"merge", "p.csv", "--measures"}, "merge: option --measures does not apply"},
      {{"--seed", "3", "--seeds", "1-5"}, "--seed and --seeds do not go together"},
      {{"--seeds", "1-3,2"}, "--seeds: seed 2 is given twice"},
      {{"--seeds", "5-1"}, "'5-1' is an empty range"},
      {{"--seeds", "0-70000"}, "more than 65536 seeds"},
      {{"--seeds", "x"}, "--seeds: 'x'"},
      {{"-s", "a,b.rle"}, "a comma"},
      {{"--by-symmetry-class", "10", "12"}, "--by-symmetry-class: the universe of 10 by 12 cells is not square"},
      {{"--by-symmetry-class", "--csv-only", "--sizes", "8,8x9"}, "the universe of 8 by 9 cells is not square"},
      {{"--sizes", "8,9"}, "--sizes: several sizes make one CSV alone: give --csv-only"},
      {{"--sizes", "8,8x8"}, "--sizes: 8x8 is given twice"},
      {{"--sizes", "8x"}, "--sizes: '8x' is not ROWSxCOLUMNS"},
      {{"--sizes", "2000000x5"}, "--sizes: '2000000x5' is not ROWSxCOLUMNS or SIDE (1 to 1048576)"},
      {{"--sizes", "60000x60000"}, "--sizes: universe of 60000 by 60000 cells: at most 2147483648 cells"},
      {{"--sizes", "8", "--csv-only", "9"}, "--sizes and the sizes vert horiz do not go together"},
      {{"--rules-from", "missing.txt"}, "--rules-from: cannot read 'missing.txt': No such file or directory"},
      {{"--rules-from", "/dev/zero"}, "larger than 16 MB"},
      {{"--rules-from", "/dev/null"}, "/dev/null: no rules in it"},
      {{"-r", "5", "--rules-from", "x"}, "--rules and --rules-from do not go together"},
      {{"--csv-only", "--explorer", "../explorer.html"}, "--csv-only writes no page"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = c.args;
    // The output folder comes after the case's own words, so an option that ends a case without
    // its value is followed by -o. The message must still name that option. All the cases share
    // one folder, which stays absent as long as each is refused before anything is made.
    a.insert(a.end(), {"-o", Path("out")});
    const ProgramResult r = Atlas(a);
    EXPECT_EQ(r.code, 2) << c.names;
    EXPECT_EQ(r.err.rfind("zelca-atlas: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(Path("out"))) << c.names;
  }
}

TEST_F(AtlasCli, AnInterruptInsideALongRunWritesNothing) {
  // Runs that would take hours: the signal must be seen inside them.
  struct Case {
    int signal;
    std::vector<std::string> args;
  };
  // 4294967295 is the largest number of generations the program takes. The first case has a single
  // rule, so the signal has to be noticed within one run and not between two. The second has 21
  // rules on four threads, which must all stop.
  const std::vector<Case> cases = {
      {SIGINT, {"-q", "-r", "31718", "-g", "4294967295"}},
      {SIGTERM, {"-q", "-j", "4", "-r", "31700-31720", "-g", "4294967295"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", Path("out")});
    const pid_t pid = Start(ZELCA_ATLAS_EXE, args, Path("log"));
    ASSERT_GT(pid, 0);
    // The output folder is made just before the run starts (and the signals
    // are taken): the signal comes well inside the run.
    for (int i = 0; i < 2000 && !Exists(Path("out")); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait for the folder lasts at most 2000 x 5 ms = 10 seconds. This further pause lets the
    // program get from making the folder into the stepping itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::kill(pid, c.signal), 0);
    // Both signals give 130, so the program has caught them and ended by itself: Wait would return
    // -1 for one ended by the signal. The limit of 20 seconds is far below the length of the runs,
    // so ending in time shows that the signal was seen.
    EXPECT_EQ(Wait(pid, std::chrono::seconds(20)), 130) << c.signal;
    EXPECT_EQ(ReadFile(Path("log")), "zelca-atlas: interrupted; nothing written\n");
    // The folder itself stays, but empty. It is then removed because the next case waits for it to
    // appear: if it were still there, that signal could be sent before the program was ready.
    EXPECT_TRUE(FolderEntries(Path("out")).empty());
    ::rmdir(Path("out").c_str());
  }
}

TEST_F(AtlasCli, ProgressOnATerminalOnly) {
  // script(1) gives the program a terminal for its standard error.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  auto on_terminal = [&](const std::string& extra) {
    // The command passes through two shells, the one started here and the one script starts, so
    // the program's path is quoted once for each. With -e, script returns the program's own exit
    // code, and /dev/null takes the typescript it would otherwise keep in a file. What the
    // terminal shows arrives in the standard output.
    const std::string cmd =
        "script -qec " +
        ShellQuote(ShellQuote(ZELCA_ATLAS_EXE) + " -r 0-499 -g 100 -o " + ShellQuote(Path("t")) + extra) + " /dev/null";
    return RunProgram("/bin/sh", {"-c", cmd});
  };
  const ProgramResult shown = on_terminal("");
  EXPECT_EQ(shown.code, 0) << shown.out;
  EXPECT_NE(shown.out.find("500 of 500 rules"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("rules/s"), std::string::npos) << shown.out;
  const ProgramResult quiet = on_terminal(" -q");
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.out.find("rules"), std::string::npos) << quiet.out;
  // Not a terminal: the summary line alone (no progress), and with -q nothing.
  const std::vector<std::string> args = {"-r", "0-499", "-g", "100", "--explorer", "../explorer.html", "-o", Path("p")};
  // The explorer's address is given so that no warning about its missing files can join the
  // summary. The one line expected on the error stream is then the summary itself.
  const ProgramResult piped = Atlas(args);
  EXPECT_EQ(piped.err.rfind("zelca-atlas: 500 rules: ", 0), 0u) << piped.err;
  EXPECT_EQ(std::count(piped.err.begin(), piped.err.end(), '\n'), 1) << piped.err;
  std::vector<std::string> quiet_args = args;
  quiet_args.push_back("-q");
  EXPECT_EQ(Atlas(quiet_args).err, "");
}

TEST_F(AtlasCli, AnOutputThatCannotBeWrittenIsExitCodeOne) {
  WriteFile(Path("file"), "x");
  // A plain file stands where a folder is needed, first as the parent of the output folder and
  // then as the output folder itself. The options are right and only the writing fails, hence exit
  // code 1 and not 2. The file must keep its contents.
  const ProgramResult r = Atlas({"-q", "-r", "5", "-g", "10", "-o", Path("file/atlas")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(Path("file/atlas")), std::string::npos) << r.err;
  const ProgramResult s = Atlas({"-q", "-r", "5", "-g", "10", "-o", Path("file")});
  EXPECT_EQ(s.code, 1);
  EXPECT_EQ(ReadFile(Path("file")), "x");
}

TEST_F(AtlasCli, GollyRuleFilesAreZelcaBatchs) {
  ASSERT_EQ(::mkdir(Path("golly").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("batch").c_str(), 0755), 0);
  ASSERT_EQ(Atlas({"-q", "-r", "5,31718", "-g", "10", "--golly-rule", Path("golly"), "-o", Path("a"), "9", "9"}).code,
            0);
  for (const char* rule : {"5", "31718"}) {
    // zelca-batch writes one rule at a time, so it is run once for each, while the atlas writes
    // the files of all its rules in one run. Both choose the file's name themselves, so the names
    // are compared along with the contents.
    ASSERT_EQ(Batch({"-r", rule, "--golly-rule", Path("batch"), "-o", Path("u.rle")}).code, 0);
    const std::string name = std::string("/Zelca-") + rule + ".rule";
    ASSERT_TRUE(Exists(Path("golly") + name)) << name;
    EXPECT_EQ(ReadFile(Path("golly") + name), ReadFile(Path("batch") + name)) << name;
  }
  // The folder for the rule files does not exist and is not created. That is a failed write, exit
  // code 1, and the atlas's page must not be there to suggest a finished run.
  const ProgramResult r = Atlas({"-q", "-r", "5", "-g", "10", "--golly-rule", Path("none"), "-o", Path("b"), "9", "9"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(Path("none")), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(Path("b/index.html")));
}

TEST_F(AtlasCli, APatternStart) {
  // A row of three cells in the middle of 9 x 9.
  WriteFile(Path("p.rle"), "x = 9, y = 9\n4$3b3o!\n");
  // In the pattern, 4$ skips four rows, 3b three cells, and 3o sets the next three: row 4, columns
  // 3 to 5, counted from 0. Rule 0 clears them in one generation and repeats in the next, so the
  // mean is taken over three states, 3 / 3 / 81 = 0.012346.
  ASSERT_EQ(Atlas({"-q", "-r", "0,65535", "-s", Path("p.rle"), "-o", Path("pat"), "9", "9"}).code, 0);
  const auto rows = Rows(Path("pat/atlas.csv"));
  EXPECT_EQ(rows.at(0)[2], "dies");
  EXPECT_EQ(rows.at(0)[7], "0.012346");  // generations 0, 1, 2: (3 + 0 + 0) / 3 / 81
  EXPECT_EQ(rows.at(65535)[2], "full");
  // Twenty cells in a row do not fit into a side of 9. The pattern is refused as bad input instead
  // of being cut off.
  WriteFile(Path("big.rle"), "x = 20, y = 1\n20o!\n");
  const ProgramResult r = Atlas({"-q", "-s", Path("big.rle"), "-o", Path("big"), "9", "9"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("big.rle"), std::string::npos) << r.err;
}

TEST_F(AtlasCli, SizesAboveTheDesktopsLimitAndTheTorus) {
  // 3855 copies the left neighbour: the universe moves right a cell a
  // generation. Bounded, its interior empties after columns - 1 generations
  // (the start's left border is live too); on a torus it repeats up to that
  // shift at once.
  struct Case {
    std::vector<std::string> extra;
    std::string topology;
    std::map<int, std::string> want;  // class,transient,period,generations ... dx,dy
  };
  // In the box, rule 3855 needs 169 generations to empty its 170 columns and one more to repeat,
  // 170 in all. On the torus its first generation is already the start moved by one cell, so the
  // transient is 0 and the period 1. The other two rules reach their end state in one generation
  // on both.
  const std::vector<Case> cases = {
      {{}, "bounded", {{0, "dies,1,1,2"}, {3855, "dies,169,1,170"}, {65535, "full,1,1,2"}}},
      {{"--topology", "torus"}, "torus", {{0, "dies,1,1,2"}, {3855, "travelling,0,1,1"}, {65535, "full,1,1,2"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-q", "-r", "0,3855,65535", "-g", "400", "-o", Path(c.topology), "300", "170"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProgramResult r = Atlas(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = Rows(Path(c.topology + "/atlas.csv"));
    for (const auto& [rule, fields] : c.want) {
      const std::vector<std::string>& f = rows.at(rule);
      EXPECT_EQ(f[2] + "," + f[3] + "," + f[4] + "," + f[5], fields) << c.topology << " " << rule;
      const bool moves = rule == 3855 && c.topology == "torus";
      EXPECT_EQ(f[11] + "," + f[12], moves ? "1,0" : "0,0") << c.topology << " " << rule;
    }
    // The full share: the interior of the box (298 by 168 of 300 by 170), every cell of the torus.
    EXPECT_EQ(rows.at(65535)[6], c.topology == "torus" ? "1.000000" : "0.981647") << c.topology;
    const std::string data = ReadFile(Path(c.topology + "/atlas-data.js"));
    EXPECT_NE(data.find("\"rows\": 300,\n\"cols\": 170,\n\"topology\": \"" + c.topology + "\""), std::string::npos);
  }
  // A negative size is 158, with a line naming it.
  const ProgramResult neg =
      Atlas({"-q", "-r", "0", "-g", "5", "--explorer", "../explorer.html", "-o", Path("neg"), "-5", "12"});
  ASSERT_EQ(neg.code, 0) << neg.err;
  // A notice and not an error: the run goes on with exit code 0 and the replaced size ends up in
  // the page's data. It is printed in spite of -q.
  EXPECT_EQ(neg.err, "Vertical # of cells out of range: -5, using 158!\n");
  EXPECT_NE(ReadFile(Path("neg/atlas-data.js")).find("\"rows\": 158,\n\"cols\": 12,"), std::string::npos);
  // A pattern file is read onto a universe of any size as zelca-batch reads
  // it: the page's start is zelca-batch's generation 0, on both topologies.
  WriteFile(Path("p.rle"), "x = 3, y = 1\n3o!\n");
  for (const char* topology : {"bounded", "torus"}) {
    const ProgramResult pat = Atlas({"-q", "-s", Path("p.rle"), "-r", "0,31718", "-g", "30", "--topology", topology,
                                     "--explorer", "../explorer.html", "-o", Path("pat"), "200", "9"});
    ASSERT_EQ(pat.code, 0) << pat.err;
    // Without -o, zelca-batch writes the universe to its standard output. The page holds the same
    // text inside a quoted string, so each newline is turned into a backslash and an n before the
    // search.
    const ProgramResult start = Batch({"-s", Path("p.rle"), "-r", "0", "--topology", topology, "-g", "0", "200", "9"});
    ASSERT_EQ(start.code, 0) << start.err;
    std::string escaped;
    for (char c : start.out) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    EXPECT_NE(ReadFile(Path("pat/atlas-data.js")).find("\"startRle\": \"" + escaped + "\""), std::string::npos)
        << topology;
  }
}

TEST_F(AtlasCli, ALargeUniverseSteppedByBandsOfRowsGivesTheSameAtlas) {
  // 1100 by 1000 cells: each generation shared by the threads.
  const std::vector<std::string> base = {"-q",   "-r",  "0,3855,21845,31718,65535", "-g", "40", "--topology", "torus",
                                         "1100", "1000"};
  // The same five rules with one thread and with three. The universe has 1100000 cells, large
  // enough for the threads to share the rows of one generation, so a mistake where two bands meet
  // would make the CSVs differ.
  std::vector<std::string> one = base, three = base;
  one.insert(one.end(), {"-j", "1", "-o", Path("one")});
  three.insert(three.end(), {"-j", "3", "-o", Path("three")});
  ASSERT_EQ(Atlas(one).code, 0);
  ASSERT_EQ(Atlas(three).code, 0);
  EXPECT_EQ(ReadFile(Path("one/atlas.csv")), ReadFile(Path("three/atlas.csv")));
  const auto rows = Rows(Path("three/atlas.csv"));
  // Rule 21845 moves the universe by one row each generation, across the edges of the bands, while
  // 3855 moves it along the rows.
  EXPECT_EQ(rows.at(21845)[2] + "," + rows.at(21845)[11] + "," + rows.at(21845)[12], "travelling,0,1");
}

TEST_F(AtlasCli, ATorusAtlasInShardsAndAnOlderPart) {
  const std::vector<std::string> base = {"-q", "-r", "0-499", "-g", "150", "--topology", "torus", "21", "26"};
  std::vector<std::string> whole = base;
  whole.insert(whole.end(), {"-o", Path("whole")});
  ASSERT_EQ(Atlas(whole).code, 0);
  std::vector<std::string> merge = {"merge"};
  for (int k = 1; k <= 2; ++k) {
    std::vector<std::string> a = base;
    a.insert(a.end(), {"--shard", std::to_string(k) + "/2", "-o", Path("parts")});
    ASSERT_EQ(Atlas(a).code, 0);
    merge.push_back(Path("parts/part-" + std::to_string(k) + "-of-2.csv"));
  }
  EXPECT_EQ(ReadFile(merge[1]).rfind("# zelca-atlas part 1/2 rows=21 columns=26 topology=torus start=random ", 0), 0u);
  // A copy, because the list of the two parts is used again below, where its first part is put
  // together with one from a bounded atlas.
  std::vector<std::string> m = merge;
  m.insert(m.end(), {"-o", Path("merged")});
  ASSERT_EQ(Atlas(m).code, 0);
  for (const char* f : {"atlas.csv", "atlas.png", "atlas-data.js"}) {
    EXPECT_EQ(ReadFile(Path("merged/") + f), ReadFile(Path("whole/") + f)) << f;
  }
  // Travelling rules are there, each with its shift.
  int travelling = 0;
  for (const auto& [rule, f] : Rows(Path("whole/atlas.csv"))) {
    travelling += f[2] == "travelling";
    // Both directions are checked: a travelling rule has a shift other than 0,0, and no other
    // class has one.
    EXPECT_EQ(f[2] == "travelling", f[11] != "0" || f[12] != "0") << rule;
  }
  EXPECT_GT(travelling, 10);
  // The bounded atlas's part does not go with the torus's.
  std::vector<std::string> boxed = {"-q", "-r", "0-499", "-g", "150", "21", "26", "--shard", "2/2", "-o", Path("box")};
  // This part has the same rules, generations, size and share as the torus's second part. Together
  // with the torus's first part it covers every rule, so the topology is the one reason left to
  // refuse the merge.
  ASSERT_EQ(Atlas(boxed).code, 0);
  const ProgramResult other = Atlas({"merge", merge[1], Path("box/part-2-of-2.csv"), "-o", Path("bad")});
  EXPECT_EQ(other.code, 2);
  EXPECT_NE(other.err.find("made with other options"), std::string::npos) << other.err;
  // A part of an older zelca-atlas: refused with one line.
  WriteFile(
      Path("old.csv"),
      "# zelca-atlas part 1/1 rows=9 columns=11 start=random seed=1 generations=30 rules=0 "
      "digest=825913a0327bdca0\nrule,digits,class,transient,period,generations,final_live,mean_live,"
      "sd_live_last_half,symmetry_class,own_mirror\n0,0000000000000000,dies,1,1,2,0.000000,0.185185,0.000000,0,1\n");
  const ProgramResult old = Atlas({"merge", Path("old.csv"), "-o", Path("bad")});
  EXPECT_EQ(old.code, 2);
  EXPECT_EQ(old.err, "zelca-atlas: " + Path("old.csv") +
                         ":1: the options of an older zelca-atlas (no topology; the class 'irregular' is now "
                         "'undecided'): run its shard again\n");
  EXPECT_FALSE(Exists(Path("bad")));
}

TEST_F(AtlasCli, TheFolderCarriesTheExplorersFilesFromTheOptionOrTheVariable) {
  MakeExplorerFiles("given");
  MakeExplorerFiles("named");
  const std::vector<std::string> run = {"-q", "-r", "0-99", "-g", "50", "9", "11"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = run;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  // The option, then the variable; the option comes first when both are there.
  ProgramResult r = Atlas(with({"--explorer-files", Path("given"), "-o", Path("a")}));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Carries(Path("a"), "given"));
  EXPECT_EQ(PageExplorer(Path("a")), "explorer.html");
  // env sets the variable for this one program only, so this process and the later runs here do
  // not see it. The list begins with the setting and the program's path, as env expects, and the
  // atlas's options follow.
  std::vector<std::string> env = {"ZELCA_EXPLORER_FILES=" + Path("named"), ZELCA_ATLAS_EXE};
  env.insert(env.end(), run.begin(), run.end());
  std::vector<std::string> env_b = env, env_c = env;
  env_b.insert(env_b.end(), {"-o", Path("b")});
  env_c.insert(env_c.end(), {"--explorer-files", Path("given"), "-o", Path("c")});
  ASSERT_EQ(RunProgram("/usr/bin/env", env_b).code, 0);
  EXPECT_TRUE(Carries(Path("b"), "named"));
  ASSERT_EQ(RunProgram("/usr/bin/env", env_c).code, 0);
  EXPECT_TRUE(Carries(Path("c"), "given"));
  // --explorer: the page links there and nothing is copied.
  r = Atlas(with({"--explorer", "https://example.org/zelca/explorer.html", "-o", Path("d")}));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(PageExplorer(Path("d")), "https://example.org/zelca/explorer.html");
  EXPECT_FALSE(Exists(Path("d/explorer.html")));
  EXPECT_FALSE(Exists(Path("d/zelca-explorer.js")));
  // A merge carries them as well.
  for (const char* k : {"1", "2"}) {
    ASSERT_EQ(Atlas(with({"--shard", std::string(k) + "/2", "-o", Path("parts")})).code, 0);
  }
  // A shard writes only its part, no page, and so needs no explorer files. They come in at the
  // merge.
  EXPECT_FALSE(Exists(Path("parts/explorer.html")));
  r = Atlas({"merge", Path("parts/part-1-of-2.csv"), Path("parts/part-2-of-2.csv"), "--explorer-files", Path("given"),
             "-o", Path("m")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Carries(Path("m"), "given"));
  // The page's data is the same as that of the atlas made in one run, the explorer's address
  // included, since both folders carry their own copy.
  EXPECT_EQ(ReadFile(Path("m/atlas-data.js")), ReadFile(Path("a/atlas-data.js")));
}

TEST_F(AtlasCli, TheWebBuildBesideTheProgramIsFoundElseTheFolderIsNotSelfContained) {
  // A copy of the program in a build tree of its own, tree/build/app/atlas,
  // with no web build beside it (and no variable) at first.
  ASSERT_EQ(RunProgram("/bin/mkdir", {"-p", Path("tree/build/app/atlas")}).code, 0);
  // A real copy and not a link, so that the program's own place is inside this tree. The web build
  // is looked for from there, not from the folder the test runs in.
  const std::string exe = Path("tree/build/app/atlas/zelca-atlas");
  ASSERT_EQ(RunProgram("/bin/cp", {ZELCA_ATLAS_EXE, exe}).code, 0);
  auto atlas = [&](const std::string& out) {
    // The variable is taken out of the environment because it may be set where the tests are run,
    // and would then supply the files that this test wants missing.
    return RunProgram("/usr/bin/env",
                      {"-u", "ZELCA_EXPLORER_FILES", exe, "-q", "-r", "0-9", "-g", "20", "-o", Path(out), "7", "7"});
  };
  ProgramResult r = atlas("a");
  ASSERT_EQ(r.code, 0) << r.err;
  // A missing web build is only a warning: the exit code is 0, the atlas is complete, and its page
  // links to ../explorer.html. The line names both ways to supply the files.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("zelca-atlas: warning: the atlas folder is not self-contained", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("--explorer-files DIR"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("ZELCA_EXPLORER_FILES"), std::string::npos) << r.err;
  EXPECT_EQ(PageExplorer(Path("a")), "../explorer.html");
  EXPECT_FALSE(Exists(Path("a/explorer.html")));
  ASSERT_TRUE(Exists(Path("a/index.html")));
  // A web build that lacks a file is not taken.
  MakeExplorerFiles("tree/build-web/site", false);
  r = atlas("b");
  ASSERT_EQ(r.code, 0) << r.err;
  // A folder the program found by itself and that lacks a file is passed over with the same
  // warning, and none of its files are copied. A folder the user named is treated more strictly:
  // the next test has it refused.
  EXPECT_NE(r.err.find("not self-contained"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(Path("b/explorer.html")));
  // The whole web build is.
  MakeExplorerFiles("tree/build-web/site");
  // The web build now lies in tree/build-web/site, beside tree/build, so the program has to look
  // above the build folder its own copy is in.
  r = atlas("c");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Carries(Path("c"), "tree/build-web/site"));
  EXPECT_EQ(PageExplorer(Path("c")), "explorer.html");
}

TEST_F(AtlasCli, AnExplorersFolderThatLacksAFileIsRefusedBeforeTheRun) {
  MakeExplorerFiles("part", false);
  MakeExplorerFiles("odd");
  ASSERT_EQ(::unlink(Path("odd/zelca-explorer.js").c_str()), 0);
  // The ordinary file has to be removed first, since mkfifo fails on a name that exists. Opening a
  // pipe that has no writer blocks, so the program must look at the kind of file before it opens
  // it, or this case would hang.
  ASSERT_EQ(::mkfifo(Path("odd/zelca-explorer.js").c_str(), 0644), 0);  // never ends when read
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string atlas = ZELCA_ATLAS_EXE;
  // Each list is what env is given: optionally a setting of the variable, then the program and its
  // options. The same incomplete folder is named once by the option and once by the variable, and
  // the message must say which of them it came from.
  const std::vector<Case> cases = {
      {{atlas, "--explorer-files", Path("part")}, "--explorer-files: cannot read '" + Path("part/zelca-explorer.js")},
      {{atlas, "--explorer-files", Path("none")}, "cannot read '" + Path("none/explorer.html") + "': No such file"},
      {{atlas, "--explorer-files", Path("odd")}, "odd/zelca-explorer.js': not a file"},
      {{"ZELCA_EXPLORER_FILES=" + Path("part"), atlas}, "ZELCA_EXPLORER_FILES: cannot read '"},
      {{atlas, "--explorer-files", ""}, "--explorer-files: empty folder name"},
      {{atlas, "--explorer-files", Path("part"), "--explorer", "x.html"}, "do not go together"},
      {{atlas, "merge", Path("p.csv"), "--explorer-files", Path("part")}, "part/zelca-explorer.js"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = c.args;
    // Rules that would run for minutes: the error comes first.
    a.insert(a.end(), {"-o", Path("out")});
    // The long run is added only where rules are run. A merge takes its results from part files,
    // so these options are not given to it.
    if (std::find(a.begin(), a.end(), "merge") == a.end()) a.insert(a.end(), {"-g", "4000000000", "-j", "1"});
    const ProgramResult r = RunProgram("/usr/bin/env", a);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_EQ(r.err.rfind("zelca-atlas: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(Path("out"))) << c.message;
  }
}

}  // namespace
