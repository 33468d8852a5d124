// The explorer page's module: the state of one universe and the calls the
// page makes on it.
#include "explorer/explorer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/golly_rule.h"
#include "common/pattern.h"
#include "common/start_type.h"
#include "engine/core_start.h"
#include "engine/core_step.h"
#include "engine/symmetry.h"
#include "engine/universe.h"
#include "explorer/cycle_watch.h"
#include "explorer/render.h"

namespace {

namespace core = zelca::core;
using core::Topology;
using core::Universe;

constexpr int kStepLimit = 4096;
// The largest universe: the engine core's sides, and 2^26 cells. The module
// keeps three universes (shown, next, start: 3 bits a cell), on demand the
// bytes of zx_cells and zx_start_cells (a byte a cell each), and for files a
// text in (up to two bytes a cell) and its copy, and a text out: about 7
// bytes a cell at most, 470 MB at 2^26 cells, well inside the 2 GiB the
// module's memory may grow to. The live counts are 32-bit.
constexpr int32_t kMaxSide = core::kMaxSide;
constexpr int64_t kMaxCells = int64_t{1} << 26;
constexpr int kInputLimit = (16 << 20) + 2 * static_cast<int>(kMaxCells);
constexpr int kRenderLimit = 1 << 24;
// The farthest generation zx_set_generation goes to (exact in a double: the
// page's numbers are exact to 2^53).
constexpr uint64_t kMaxGeneration = 1000000000000000ULL;
// Until the cycle is known, zx_set_generation computes its way there: at most
// this many cell updates (and as many again for the cycle search), about a
// second in the browser.
constexpr int64_t kStepCellBound = int64_t{1} << 29;

struct Explorer {
  // The generation shown: the cycle search's last generation while it leads
  // the run (`on_search`: one step a generation serves both), else grid[cur]
  // (a generation gone back to, or the run once the search is over).
  Universe grid[2]{Universe(32, 32), Universe(32, 32)};
  Universe start{32, 32};  // generation 0
  int cur = 0;
  bool on_search = false;
  uint64_t generation = 0;
  // The generation number of the start: 0, or the generation at which a
  // rule change that kept the universe took it as the start.
  uint64_t first = 0;
  int32_t rule = 31718;
  // The start: a type (pattern_start false) or the cells in `start`.
  bool pattern_start = false;
  zelca::common::StartType type;
  uint32_t seed = 1;
  uint32_t start_serial = 0;
  // The live cells of the generation shown, when known (a step gives them).
  std::optional<uint64_t> live;
  core::Stepper stepper{1};
  // The run's cycle, searched as the run is played (generations counted
  // from the start: generation - first).
  zelca::explorer::CycleWatch cycle{&stepper};
  int32_t pops[kStepLimit] = {};
  zelca::explorer::Colours colours;
  std::vector<int8_t> cells;        // zx_cells
  std::vector<int8_t> start_cells;  // zx_start_cells
  std::vector<uint32_t> pixels;     // zx_render
  std::string input;
  std::string output;
  std::string start_name;
  std::string error;

  const Universe& shown() const { return on_search ? cycle.universe() : grid[cur]; }
};

Explorer& X() {
  static Explorer* x = [] {
    auto* e = new Explorer();
    zelca::common::StartType st;
    core::StartSpec spec;
    spec.type = st.type;
    spec.seed = e->seed;
    core::LayStart(spec, &e->start);
    e->grid[0] = e->start;
    return e;
  }();
  return *x;
}

// Whether `bytes` more can be had: the browser's module cannot catch a failed
// allocation (it would end the module), so a large one is tried first.
bool CanAllocate(size_t bytes) {
  void* p = std::malloc(bytes);
  if (p == nullptr) return false;
  std::free(p);
  return true;
}

std::string SizeText(int64_t rows, int64_t cols) {
  return std::to_string(rows) + " by " + std::to_string(cols) + " cells";
}

// Why a size cannot be had, or "" when it can.
std::string SizeProblem(int64_t rows, int64_t cols) {
  if (rows < 1 || cols < 1 || rows > kMaxSide || cols > kMaxSide || rows * cols > kMaxCells) {
    return "a universe of " + SizeText(rows, cols) + " is beyond the limits (1 to " + std::to_string(kMaxSide) +
           " rows and columns, at most " + std::to_string(kMaxCells) + " cells)";
  }
  // The three universes and a spare while one is replaced, and the cycle
  // search's whole generations (its checkpoints, the latest and those being
  // stepped or rebuilt: a dozen at the most).
  const size_t bytes = static_cast<size_t>(rows) * static_cast<size_t>(core::StrideFor(static_cast<int32_t>(cols))) * 8;
  if (!CanAllocate(16 * bytes + (4 << 20))) return "not enough memory for a universe of " + SizeText(rows, cols);
  return "";
}

// `to` takes `from`'s cells: in place when the two are of one shape.
void Assign(const Universe& from, Universe* to) {
  if (to->rows() != from.rows() || to->cols() != from.cols() || to->topology() != from.topology()) {
    *to = from;
    return;
  }
  std::memcpy(to->mutable_data(), from.data(),
              static_cast<size_t>(from.rows()) * static_cast<size_t>(from.stride()) * sizeof(uint64_t));
  to->UpdateWrap();
}

// A universe of another size or topology holding `from`'s cells where they
// fit, the others dead.
Universe Reshaped(const Universe& from, int32_t rows, int32_t cols, Topology t) {
  Universe u(rows, cols, t);
  std::vector<uint64_t> row(static_cast<size_t>(u.words_per_row()), 0);
  const int32_t n = std::min(u.words_per_row(), from.words_per_row());
  for (int32_t v = 0; v < std::min(rows, from.rows()); ++v) {
    std::copy(from.Row(v), from.Row(v) + n, row.begin());
    u.SetRow(v, row.data());
  }
  u.UpdateWrap();
  return u;
}

// The run is another (its start or its rule): so is its cycle. The generation
// shown is not the search's any more (the callers show another or keep it).
void NewRun(Explorer& x) {
  if (x.on_search) {
    Assign(x.cycle.universe(), &x.grid[x.cur]);
    x.on_search = false;
  }
  x.cycle.Reset();
}

// The start has changed.
void StartChanged(Explorer& x) {
  ++x.start_serial;
  NewRun(x);
}

// The cycle search catches up with the generation shown.
void Follow(Explorer& x) { x.cycle.Follow(x.start, static_cast<uint16_t>(x.rule), x.generation - x.first); }

// n generations on from the one shown; with `pops`, the populations of the
// last kStepLimit of them there. While the search is under way and has
// reached the generation shown, its step is the run's; otherwise (behind it,
// or once it is over) the run steps its own universes.
void Advance(Explorer& x, uint64_t n, int32_t* pops) {
  if (n == 0) return;
  Follow(x);
  const auto rule = static_cast<uint16_t>(x.rule);
  int k = 0;
  for (; n > 0; --n) {
    if (k == kStepLimit) k = 0;
    if (!x.on_search && x.cycle.Leads(x.generation - x.first)) x.on_search = true;
    uint64_t live = 0;
    if (x.on_search && x.cycle.Leads(x.generation - x.first)) {
      live = x.cycle.Next();
    } else {
      if (x.on_search) {
        // The search is over: the run goes on from its last generation.
        Assign(x.cycle.universe(), &x.grid[x.cur]);
        x.on_search = false;
      }
      live = x.stepper.Step(rule, x.grid[x.cur], &x.grid[1 - x.cur]).live;
      x.cur = 1 - x.cur;
    }
    x.generation += 1;
    if (pops != nullptr) pops[k++] = static_cast<int32_t>(live);
    x.live = live;
  }
}

// Generation g of the run (from the start) shown, from the search; false if
// it has not computed it and does not know the cycle.
bool ShowFromSearch(Explorer& x, uint64_t g) {
  if (x.cycle.Leads(g)) {
    x.on_search = true;
    return true;
  }
  if (!x.cycle.UniverseAt(g, &x.grid[1 - x.cur])) return false;
  x.cur = 1 - x.cur;
  x.on_search = false;
  return true;
}

void ShowStart(Explorer& x) {
  x.cur = 0;
  x.on_search = false;
  Assign(x.start, &x.grid[0]);
  x.generation = x.first;
  x.live.reset();
}

// A new start: numbered generation 0.
void ShowNewStart(Explorer& x) {
  x.first = 0;
  StartChanged(x);
  ShowStart(x);
}

// Lays the start type into `start` at its size.
void LayType(Explorer& x) {
  core::StartSpec spec;
  spec.type = x.type.type;
  spec.prob = x.type.prob;
  spec.exact = x.type.exact;
  spec.density = x.type.density;
  spec.seed = x.seed;
  core::LayStart(spec, &x.start);
}

// The universes take a new size and topology: the start laid again (a type)
// or kept where it fits (a pattern), generation 0.
void Reshape(Explorer& x, int32_t rows, int32_t cols, Topology t) {
  if (x.pattern_start) {
    x.start = Reshaped(x.start, rows, cols, t);
  } else {
    x.start = Universe(rows, cols, t);
    LayType(x);
  }
  x.grid[0] = Universe(rows, cols, t);
  x.grid[1] = Universe(rows, cols, t);
  ShowNewStart(x);
}

// Drawing edits generation 0: a later generation becomes generation 0 first.
void BeginEdit(Explorer& x) {
  if (x.generation != 0 || x.cur != 0 || x.on_search) {
    Assign(x.shown(), &x.start);
    ShowNewStart(x);
  }
  x.pattern_start = true;
  StartChanged(x);
}

void Put(Explorer& x, int64_t v, int64_t h, int state) {
  if (v < 0 || v >= x.start.rows() || h < 0 || h >= x.start.cols()) return;
  const auto vv = static_cast<int32_t>(v), hh = static_cast<int32_t>(h);
  const bool live = state != 0;
  if (x.live && x.grid[0].Get(vv, hh) != live) *x.live = live ? *x.live + 1 : *x.live - 1;
  x.start.Set(vv, hh, live);
  x.grid[0].Set(vv, hh, live);
}

const char* Keep(Explorer& x, std::string s) {
  x.output = std::move(s);
  return x.output.c_str();
}

// The cells of u as bytes into `out`; null when the memory cannot hold them.
const int8_t* Bytes(Explorer& x, const Universe& u, std::vector<int8_t>* out) {
  const auto n = static_cast<size_t>(u.cells());
  if (out->size() != n) {
    std::vector<int8_t>().swap(*out);
    if (!CanAllocate(n + (1 << 20))) {
      x.error = "not enough memory for the bytes of " + SizeText(u.rows(), u.cols());
      return nullptr;
    }
    out->resize(n);
  }
  u.ExportBytes(reinterpret_cast<uint8_t*>(out->data()));
  return out->data();
}

}  // namespace

extern "C" {

int zx_set_size(int rows, int cols) {
  Explorer& x = X();
  const std::string problem = SizeProblem(rows, cols);
  if (!problem.empty()) {
    x.error = problem;
    return 0;
  }
  x.error.clear();
  Reshape(x, rows, cols, x.start.topology());
  return 1;
}

int zx_rows(void) { return X().start.rows(); }
int zx_cols(void) { return X().start.cols(); }
int zx_max_side(void) { return kMaxSide; }
int zx_max_cells(void) { return static_cast<int>(kMaxCells); }

int zx_set_topology(int topology) {
  Explorer& x = X();
  if (topology != 0 && topology != 1) return 0;
  Reshape(x, x.start.rows(), x.start.cols(), topology == 1 ? Topology::kTorus : Topology::kBounded);
  return 1;
}

int zx_topology(void) { return X().start.topology() == Topology::kTorus ? 1 : 0; }

int zx_set_rule(int32_t rule) {
  Explorer& x = X();
  if (rule < 0 || rule > 65535) return 0;
  x.rule = rule;
  ShowNewStart(x);
  return 1;
}

int32_t zx_rule(void) { return X().rule; }

int zx_keep_rule(int32_t rule) {
  Explorer& x = X();
  if (rule < 0 || rule > 65535) return 0;
  x.rule = rule;
  NewRun(x);
  // At the start nothing has been computed yet: the start stays as it is
  // (a start type keeps its name and seed). Later, the universe shown
  // becomes the start, under its own generation number.
  if (x.generation != x.first || x.cur != 0) {
    Assign(x.shown(), &x.start);
    x.first = x.generation;
    x.pattern_start = true;
    StartChanged(x);
    const std::optional<uint64_t> live = x.live;
    ShowStart(x);
    x.live = live;
  }
  return 1;
}

double zx_start_generation(void) { return static_cast<double>(X().first); }

int zx_set_start_generation(double generation) {
  Explorer& x = X();
  // Whole numbers up to 2^53, where a double still counts every one.
  if (!(generation >= 0 && generation <= 9007199254740992.0) ||
      generation != static_cast<double>(static_cast<int64_t>(generation))) {
    return 0;
  }
  x.first = static_cast<uint64_t>(generation);
  ShowStart(x);
  return 1;
}

int zx_rule_entry(int code) {
  const Explorer& x = X();
  return code >= 0 && code < 16 ? (x.rule >> (15 - code)) & 1 : -1;
}

int32_t zx_rule_image(int32_t rule, int k) {
  if (rule < 0 || rule > 65535 || k < 0 || k >= zelca::kSymmetryCount) return -1;
  return zelca::MapRule(zelca::kSymmetries[static_cast<size_t>(k)], static_cast<uint16_t>(rule));
}

int32_t zx_symmetry_class(int32_t rule) {
  if (rule < 0 || rule > 65535) return -1;
  return zelca::SymmetryClass(static_cast<uint16_t>(rule));
}

int zx_is_own_mirror(int32_t rule) {
  if (rule < 0 || rule > 65535) return -1;
  return zelca::IsOwnMirror(static_cast<uint16_t>(rule)) ? 1 : 0;
}

int zx_set_start(const char* name, uint32_t seed) {
  Explorer& x = X();
  zelca::common::StartType st;
  std::string error;
  const std::string text = name != nullptr ? name : "";
  if (!zelca::common::ParseStartName(text, &st, &error)) {
    x.error = error.empty() ? "unknown start type '" + text + "'" : error;
    return 0;
  }
  x.error.clear();
  x.type = st;
  x.seed = seed;
  x.pattern_start = false;
  LayType(x);
  ShowNewStart(x);
  return 1;
}

const char* zx_start_name(void) {
  Explorer& x = X();
  x.start_name = x.pattern_start ? std::string() : zelca::common::StartName(x.type);
  return x.start_name.c_str();
}

uint32_t zx_seed(void) { return X().seed; }
uint32_t zx_start_serial(void) { return X().start_serial; }

void zx_step(uint32_t n) {
  Explorer& x = X();
  Advance(x, n, x.pops);
  Follow(x);
}

int zx_step_limit(void) { return kStepLimit; }
const int32_t* zx_populations(void) { return X().pops; }
void zx_reset(void) { ShowStart(X()); }
double zx_generation(void) { return static_cast<double>(X().generation); }

int zx_set_generation(double generation) {
  Explorer& x = X();
  if (!(generation >= 0 && generation <= static_cast<double>(kMaxGeneration)) || generation != std::floor(generation)) {
    x.error = "the generation is a whole number from 0 to 10^15";
    return 0;
  }
  const auto target = static_cast<uint64_t>(generation);
  if (target < x.first) {
    x.error = "the start is generation " + std::to_string(x.first) + ": go to one from there on";
    return 0;
  }
  const uint64_t g = target - x.first;
  Follow(x);
  if (!ShowFromSearch(x, g)) {
    // Beyond what the search has computed, and its cycle not known yet: the
    // search computes its way there (once it knows the cycle, the rest is a
    // jump).
    const uint64_t from = x.cycle.computed();
    const auto bound = static_cast<uint64_t>(std::max<int64_t>(1, kStepCellBound / x.start.cells()));
    if (g - from > bound) {
      x.error = "generation " + std::to_string(target) + " is " + std::to_string(g - from) +
                " generations past the last one computed and the cycle is not known yet: at most " +
                std::to_string(bound) + " are computed at once";
      return 0;
    }
    x.cycle.Follow(x.start, static_cast<uint16_t>(x.rule), g);
    ShowFromSearch(x, g);
  }
  x.generation = target;
  x.live.reset();
  x.error.clear();
  return 1;
}

double zx_cycle_transient(void) {
  const Explorer& x = X();
  return x.cycle.found() ? static_cast<double>(x.first + x.cycle.result().transient) : -1;
}

double zx_cycle_period(void) {
  const Explorer& x = X();
  return x.cycle.found() ? static_cast<double>(x.cycle.result().period) : -1;
}

int zx_cycle_dx(void) {
  const Explorer& x = X();
  return x.cycle.found() ? x.cycle.result().shift.dx : 0;
}

int zx_cycle_dy(void) {
  const Explorer& x = X();
  return x.cycle.found() ? x.cycle.result().shift.dy : 0;
}

const char* zx_cycle_class(void) {
  const Explorer& x = X();
  return x.cycle.found() || x.cycle.undecided() ? core::CycleClassName(x.cycle.cycle_class()) : "";
}

double zx_cycle_searched(void) { return static_cast<double>(X().cycle.computed()); }

int zx_population(void) {
  Explorer& x = X();
  if (!x.live) x.live = x.shown().Population();
  return static_cast<int>(*x.live);
}

const int8_t* zx_cells(void) {
  Explorer& x = X();
  return Bytes(x, x.shown(), &x.cells);
}

int zx_stride(void) { return X().start.cols(); }

const int8_t* zx_start_cells(void) {
  Explorer& x = X();
  return Bytes(x, x.start, &x.start_cells);
}

void zx_set_colours(uint32_t dead, uint32_t live, uint32_t dead_border, uint32_t live_border) {
  X().colours = zelca::explorer::Colours{dead, live, dead_border, live_border};
}

const uint32_t* zx_render(int v0, int h0, int rows, int cols, int shift) {
  Explorer& x = X();
  const Universe& u = x.shown();
  if (v0 < 0 || v0 >= u.rows() || h0 < 0 || h0 >= u.cols() || rows < 1 || cols < 1 ||
      int64_t{rows} * cols > kRenderLimit || shift < 0 || shift > zelca::explorer::kMaxShift) {
    return nullptr;
  }
  const auto n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  if (x.pixels.size() < n) {
    if (!CanAllocate(4 * n + (1 << 20))) return nullptr;
    x.pixels.resize(n);
  }
  zelca::explorer::Render(u, x.colours, v0, h0, rows, cols, shift, x.pixels.data());
  return x.pixels.data();
}

int zx_render_limit(void) { return kRenderLimit; }

void zx_set_cell(int v, int h, int state) {
  Explorer& x = X();
  BeginEdit(x);
  Put(x, v, h, state);
}

void zx_line(int v0, int h0, int v1, int h1, int state) {
  Explorer& x = X();
  BeginEdit(x);
  // The line is walked cell by cell: an end far outside the universe (no
  // pointer on the page is) sets only the other end's cell.
  const int64_t lim = 4 * int64_t{std::max(x.start.rows(), x.start.cols())} + 64;
  auto far = [lim](int64_t c) { return c > lim || c < -lim; };
  if (far(v0) || far(h0) || far(v1) || far(h1)) {
    Put(x, v1, h1, state);
    return;
  }
  // Bresenham's walk: every step moves to an 8-neighbour, so no cell of the
  // stroke is skipped.
  const int64_t dv = std::abs(int64_t{v1} - v0), sv = v0 < v1 ? 1 : -1;
  const int64_t dh = -std::abs(int64_t{h1} - h0), sh = h0 < h1 ? 1 : -1;
  int64_t err = dv + dh;
  int64_t v = v0, h = h0;
  for (;;) {
    Put(x, v, h, state);
    if (v == v1 && h == h1) break;
    const int64_t e2 = 2 * err;
    if (e2 >= dh) {
      err += dh;
      v += sv;
    }
    if (e2 <= dv) {
      err += dv;
      h += sh;
    }
  }
}

void zx_clear(void) {
  Explorer& x = X();
  BeginEdit(x);
  x.start.Clear();
  ShowNewStart(x);
  x.live = 0;
}

char* zx_input(int n) {
  Explorer& x = X();
  if (n < 0 || n > kInputLimit) return nullptr;
  std::string().swap(x.input);
  if (!CanAllocate(static_cast<size_t>(n) + (1 << 20))) return nullptr;
  x.input.assign(static_cast<size_t>(n), '\0');
  return x.input.data();
}

int zx_input_limit(void) { return kInputLimit; }

int zx_read_rle(void) {
  Explorer& x = X();
  // The text ends at its first zero byte (a C string).
  const std::string text(x.input.c_str());
  int64_t rows = x.start.rows(), cols = x.start.cols();
  Topology topology = x.start.topology();
  int header_rows = 0, header_cols = 0;
  zelca::common::GollyTag tag;
  if (zelca::common::RleHeaderSize(text, &header_cols, &header_rows, &tag) && header_rows >= 1 && header_cols >= 1) {
    rows = header_rows;
    cols = header_cols;
    // Our own files say the topology; a pattern from elsewhere keeps the universe's.
    if (tag.plane) topology = Topology::kBounded;
    if (tag.torus) topology = Topology::kTorus;
    const std::string problem = SizeProblem(rows, cols);
    if (!problem.empty()) {
      x.error = "pattern of " + std::to_string(cols) + " columns by " + std::to_string(rows) + " rows: " + problem;
      return 0;
    }
  }
  Universe read(static_cast<int32_t>(rows), static_cast<int32_t>(cols), topology);
  zelca::common::PatternError err;
  if (!zelca::common::ReadRle(text, &read, &err)) {
    x.error = "line " + std::to_string(err.line) + ", column " + std::to_string(err.column) + ": " + err.message;
    return 0;
  }
  x.error.clear();
  x.pattern_start = true;
  const bool same_shape =
      read.rows() == x.start.rows() && read.cols() == x.start.cols() && read.topology() == x.start.topology();
  x.start = std::move(read);
  if (!same_shape) {
    x.grid[0] = Universe(x.start.rows(), x.start.cols(), x.start.topology());
    x.grid[1] = Universe(x.start.rows(), x.start.cols(), x.start.topology());
  }
  ShowNewStart(x);
  return 1;
}

const char* zx_write_rle(void) {
  Explorer& x = X();
  return Keep(x, zelca::common::WriteRle(x.shown(), x.rule));
}

const char* zx_start_rle(void) {
  Explorer& x = X();
  return Keep(x, zelca::common::WriteRle(x.start, x.rule));
}

const char* zx_golly_rule(void) {
  Explorer& x = X();
  return Keep(x, zelca::common::GollyRuleFile(x.rule));
}

int zx_output_length(void) { return static_cast<int>(X().output.size()); }

const char* zx_error(void) { return X().error.c_str(); }

}  // extern "C"
