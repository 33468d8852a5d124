// zelca-atlas run as a separate process: its rows re-run with zelca-batch,
// identical atlases from identical options, shards and their merge, and every
// error with its exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, sep)) out.push_back(item);
  return out;
}

class AtlasCli : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string templ = ::testing::TempDir() + "zelca_atlas_" + info->name() + "_XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr) << templ;
    dir_ = templ;
  }
  void TearDown() override { std::system(("rm -rf " + Quote(dir_)).c_str()); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  Result Exec(const std::string& exe, const std::vector<std::string>& args) const {
    std::string cmd = Quote(exe);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(Path("stdout")) + " 2>" + Quote(Path("stderr")) + " </dev/null";
    Result r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(Path("stdout"));
    r.err = ReadAll(Path("stderr"));
    return r;
  }
  Result Atlas(const std::vector<std::string>& args) const { return Exec(ZELCA_ATLAS_EXE, args); }
  Result Batch(const std::vector<std::string>& args) const { return Exec(ZELCA_BATCH_EXE, args); }

  // The CSV rows by rule, each a list of its fields.
  std::map<int, std::vector<std::string>> Rows(const std::string& csv_path) const {
    std::map<int, std::vector<std::string>> rows;
    const std::vector<std::string> lines = Split(ReadAll(csv_path), '\n');
    for (size_t i = 1; i < lines.size(); ++i) rows[std::stoi(lines[i])] = Split(lines[i], ',');
    return rows;
  }

  std::string dir_;
};

TEST_F(AtlasCli, EveryRowIsTheRunOfZelcaBatch) {
  // A sample of rules: the known ones and a spread over the range.
  std::string rules = "0,1,21845,3855,31718,32768,65535";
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
    std::vector<std::string> a = common;
    for (const std::string& s : {std::string("-r"), std::to_string(rule), std::string("-g"), std::to_string(g),
                                 std::string("-o"), Path("u.rle"), std::string("23"), std::string("31")})
      a.push_back(s);
    EXPECT_EQ(Batch(a).code, 0);
    return ReadAll(Path("u.rle"));
  };
  int cyclic = 0;
  for (const auto& [rule, f] : rows) {
    const std::string cls = f[2];
    const uint32_t transient = std::stoul(f[3]), period = std::stoul(f[4]), generations = std::stoul(f[5]);
    // The live shares from zelca-batch's trace of the same generations.
    std::vector<std::string> a = common;
    for (const std::string& s : {std::string("-r"), std::to_string(rule), std::string("-g"),
                                 std::to_string(generations), std::string("--trace"), Path("t.csv"), std::string("-o"),
                                 Path("u.rle"), std::string("23"), std::string("31")})
      a.push_back(s);
    ASSERT_EQ(Batch(a).code, 0);
    const std::vector<std::string> trace = Split(ReadAll(Path("t.csv")), '\n');
    ASSERT_EQ(trace.size(), generations + 2) << rule;
    double sum = 0;
    for (size_t i = 1; i < trace.size(); ++i) sum += std::stod(Split(trace[i], ',')[1]);
    const double cells = 23 * 31;
    EXPECT_NEAR(std::stod(f[7]), sum / (generations + 1) / cells, 1e-6) << rule;
    EXPECT_NEAR(std::stod(f[6]), std::stod(Split(trace.back(), ',')[1]) / cells, 1e-6) << rule;
    if (cls == "irregular") {
      EXPECT_EQ(generations, 150u) << rule;
      continue;
    }
    ++cyclic;
    EXPECT_EQ(generations, transient + period) << rule;
    const std::string on_cycle = universe(rule, transient);
    EXPECT_EQ(universe(rule, transient + period), on_cycle) << rule;
    if (transient > 0) { EXPECT_NE(universe(rule, transient - 1), universe(rule, transient - 1 + period)) << rule; }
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
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = base;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  ASSERT_EQ(Atlas(with({"-j", "1", "-o", Path("one")})).code, 0);
  ASSERT_EQ(Atlas(with({"-j", "7", "-o", Path("seven")})).code, 0);
  for (const char* f : {"atlas.csv", "atlas.png", "atlas-data.js", "atlas-page.js", "index.html"}) {
    ASSERT_TRUE(Exists(Path("one/") + f)) << f;
    EXPECT_EQ(ReadAll(Path("one/") + f), ReadAll(Path("seven/") + f)) << f;
  }
  // A different seed gives a different start and so other results.
  ASSERT_EQ(Atlas(with({"--seed", "2", "-o", Path("two")})).code, 0);
  EXPECT_NE(ReadAll(Path("one/atlas.csv")), ReadAll(Path("two/atlas.csv")));
}

TEST_F(AtlasCli, ShardsMergedAreTheWholeAtlas) {
  const std::vector<std::string> base = {"-q", "-r", "100-399,65000-65535", "-g", "200", "-s", "p=0.20", "30", "29"};
  std::vector<std::string> whole = base;
  whole.insert(whole.end(), {"-o", Path("whole")});
  ASSERT_EQ(Atlas(whole).code, 0);
  std::vector<std::string> parts = {"merge"};
  for (int k = 1; k <= 3; ++k) {
    std::vector<std::string> a = base;
    a.insert(a.end(), {"--shard", std::to_string(k) + "/3", "-o", Path("parts")});
    ASSERT_EQ(Atlas(a).code, 0);
    parts.push_back(Path("parts/part-" + std::to_string(k) + "-of-3.csv"));
  }
  parts.insert(parts.end(), {"-o", Path("merged")});
  const Result m = Atlas(parts);
  ASSERT_EQ(m.code, 0) << m.err;
  for (const char* f : {"atlas.csv", "atlas.png", "atlas-data.js"}) {
    EXPECT_EQ(ReadAll(Path("merged/") + f), ReadAll(Path("whole/") + f)) << f;
  }
  // A part left out, a part given twice, a part of other options.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<std::string> other = {
      "-q",  "-r", "100-399,65000-65535", "-g", "201", "-s", "p=0.20", "30", "29", "--shard",
      "2/3", "-o", Path("other")};
  ASSERT_EQ(Atlas(other).code, 0);
  const std::vector<Case> cases = {
      {{"merge", parts[1], parts[2], "-o", Path("bad")}, "is in no part"},
      {{"merge", parts[1], parts[2], parts[3], parts[2], "-o", Path("bad")}, "overlap"},
      {{"merge", parts[1], Path("other/part-2-of-3.csv"), parts[3], "-o", Path("bad")}, "other options"},
      {{"merge", parts[1], Path("nothing.csv"), "-o", Path("bad")}, "nothing.csv"},
      {{"merge", parts[1], Path("whole/atlas.csv"), "-o", Path("bad")}, "not a part of an atlas"},
      {{"merge", "-o", Path("bad")}, "no part files"},
      {{"merge", parts[1], "/dev/zero", "-o", Path("bad")}, "/dev/zero' is larger than 64 MB"},
  };
  for (const Case& c : cases) {
    const Result r = Atlas(c.args);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(Path("bad"))) << c.message;
  }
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
  const Result r = Exec(ZELCA_MPIEXEC, job);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* f : {"atlas.csv", "atlas.png", "atlas-data.js", "index.html"}) {
    EXPECT_EQ(ReadAll(Path("mpi/") + f), ReadAll(Path("one/") + f)) << f;
  }
}

TEST_F(AtlasCli, BadInputIsOneLineAndExitCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string names;  // the message names it
  };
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
      {{"-g"}, "-g"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = c.args;
    a.insert(a.end(), {"-o", Path("out")});
    const Result r = Atlas(a);
    EXPECT_EQ(r.code, 2) << c.names;
    EXPECT_EQ(r.err.rfind("zelca-atlas: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(Path("out"))) << c.names;
  }
}

TEST_F(AtlasCli, ProgressOnATerminalOnly) {
  // script(1) gives the program a terminal for its standard error.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  auto on_terminal = [&](const std::string& extra) {
    const std::string cmd = "script -qec " +
                            Quote(Quote(ZELCA_ATLAS_EXE) + " -r 0-499 -g 100 -o " + Quote(Path("t")) + extra) +
                            " /dev/null";
    return Exec("/bin/sh", {"-c", cmd});
  };
  const Result shown = on_terminal("");
  EXPECT_EQ(shown.code, 0) << shown.out;
  EXPECT_NE(shown.out.find("500 of 500 rules"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("rules/s"), std::string::npos) << shown.out;
  const Result quiet = on_terminal(" -q");
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.out.find("rules"), std::string::npos) << quiet.out;
  // Not a terminal: nothing.
  const Result piped = Atlas({"-r", "0-499", "-g", "100", "-o", Path("p")});
  EXPECT_EQ(piped.err, "");
}

TEST_F(AtlasCli, AnOutputThatCannotBeWrittenIsExitCodeOne) {
  std::ofstream(Path("file")) << "x";
  const Result r = Atlas({"-q", "-r", "5", "-g", "10", "-o", Path("file/atlas")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(Path("file/atlas")), std::string::npos) << r.err;
  const Result s = Atlas({"-q", "-r", "5", "-g", "10", "-o", Path("file")});
  EXPECT_EQ(s.code, 1);
  EXPECT_EQ(ReadAll(Path("file")), "x");
}

TEST_F(AtlasCli, GollyRuleFilesAreZelcaBatchs) {
  ASSERT_EQ(::mkdir(Path("golly").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("batch").c_str(), 0755), 0);
  ASSERT_EQ(Atlas({"-q", "-r", "5,31718", "-g", "10", "--golly-rule", Path("golly"), "-o", Path("a"), "9", "9"}).code,
            0);
  for (const char* rule : {"5", "31718"}) {
    ASSERT_EQ(Batch({"-r", rule, "--golly-rule", Path("batch"), "-o", Path("u.rle")}).code, 0);
    const std::string name = std::string("/Zelca-") + rule + ".rule";
    ASSERT_TRUE(Exists(Path("golly") + name)) << name;
    EXPECT_EQ(ReadAll(Path("golly") + name), ReadAll(Path("batch") + name)) << name;
  }
  const Result r = Atlas({"-q", "-r", "5", "-g", "10", "--golly-rule", Path("none"), "-o", Path("b"), "9", "9"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(Path("none")), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(Path("b/index.html")));
}

TEST_F(AtlasCli, APatternStart) {
  // A row of three cells in the middle of 9 x 9.
  std::ofstream(Path("p.rle")) << "x = 9, y = 9\n4$3b3o!\n";
  ASSERT_EQ(Atlas({"-q", "-r", "0,65535", "-s", Path("p.rle"), "-o", Path("pat"), "9", "9"}).code, 0);
  const auto rows = Rows(Path("pat/atlas.csv"));
  EXPECT_EQ(rows.at(0)[2], "dies");
  EXPECT_EQ(rows.at(0)[7], "0.012346");  // generations 0, 1, 2: (3 + 0 + 0) / 3 / 81
  EXPECT_EQ(rows.at(65535)[2], "full");
  std::ofstream(Path("big.rle")) << "x = 20, y = 1\n20o!\n";
  const Result r = Atlas({"-q", "-s", Path("big.rle"), "-o", Path("big"), "9", "9"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("big.rle"), std::string::npos) << r.err;
}

}  // namespace
