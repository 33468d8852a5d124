// The explorer page's module: the state of one universe and the calls the
// page makes on it.
#include "explorer/explorer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "engine/engine.h"
#include "engine/symmetry.h"
#include "common/cells.h"
#include "common/golly_rule.h"
#include "common/pattern.h"
#include "common/start_type.h"

namespace {

using zelca::Gen;
using zelca::kGenSide;

constexpr int kStepLimit = 4096;
constexpr int kInputLimit = 16 << 20;

struct Explorer {
  Gen grid[2];
  Gen start;    // generation 0
  Gen scratch;  // a pattern being read
  int cur = 0;
  double generation = 0;
  // The generation number of the start: 0, or the generation at which a
  // rule change that kept the universe took it as the start.
  double first = 0;
  int32_t rule = 31718;
  // The start: a type (pattern_start false) or the cells in `start`.
  bool pattern_start = false;
  zelca::common::StartType type;
  uint32_t seed = 1;
  int32_t pops[kStepLimit] = {};
  std::string input;
  std::string output;
  std::string start_name;
  std::string error;
};

Explorer& X() {
  static Explorer* x = [] {
    auto* e = new Explorer();
    zelca::DV = 32;
    zelca::DH = 32;
    zelca::Gen_wbit(e->rule, zelca::wolf);
    zelca::GenNulla(&e->start);
    zelca::common::LayStart(e->type, e->seed, &e->start);
    e->grid[0] = e->start;
    return e;
  }();
  return *x;
}

bool InUniverse(int v, int h) { return v >= 0 && v < zelca::DV && h >= 0 && h < zelca::DH; }

void ShowStart(Explorer& x) {
  x.grid[0] = x.start;
  x.cur = 0;
  x.generation = x.first;
}

// A new start: numbered generation 0.
void ShowNewStart(Explorer& x) {
  x.first = 0;
  ShowStart(x);
}

// Lays the start type into `start` at the current size.
void LayType(Explorer& x) { zelca::common::LayStart(x.type, x.seed, &x.start); }

// Live cells of a universe (cells hold 0 or 1). In the browser 16 cells at
// a time: it runs after every generation, as often as the step itself.
int CountLive(const Gen& g) {
  const int rows = zelca::DV;
  const int cols = zelca::DH;
#if defined(__wasm_simd128__)
  const int blocks = (cols + 15) / 16;
  const int in_last = cols - 16 * (blocks - 1);
  alignas(16) int8_t mask[16];
  for (int i = 0; i < 16; ++i) mask[i] = i < in_last ? -1 : 0;
  const v128_t tail = wasm_v128_load(mask);
  v128_t sum = wasm_i16x8_splat(0);  // at most 158 * 160 / 8 in a lane
  for (int v = 0; v < rows; ++v) {
    const int8_t* r = &g.cell[v * kGenSide];
    v128_t row = wasm_i8x16_splat(0);
    for (int b = 0; b < blocks - 1; ++b) row = wasm_i8x16_add(row, wasm_v128_load(r + 16 * b));
    row = wasm_i8x16_add(row, wasm_v128_and(wasm_v128_load(r + 16 * (blocks - 1)), tail));
    sum = wasm_i16x8_add(sum, wasm_u16x8_extadd_pairwise_u8x16(row));
  }
  const v128_t wide = wasm_i32x4_extadd_pairwise_i16x8(sum);
  return wasm_i32x4_extract_lane(wide, 0) + wasm_i32x4_extract_lane(wide, 1) + wasm_i32x4_extract_lane(wide, 2) +
         wasm_i32x4_extract_lane(wide, 3);
#else
  return zelca::common::CountLive(g, rows, cols);
#endif
}

// Drawing edits generation 0: a later generation becomes generation 0 first.
void BeginEdit(Explorer& x) {
  if (x.generation != 0 || x.cur != 0) {
    x.start = x.grid[x.cur];
    ShowNewStart(x);
  }
  x.pattern_start = true;
}

void Put(Explorer& x, int v, int h, int state) {
  if (!InUniverse(v, h)) return;
  const int8_t c = state != 0 ? 1 : 0;
  x.start.cell[v * kGenSide + h] = c;
  x.grid[0].cell[v * kGenSide + h] = c;
}

const char* Keep(Explorer& x, std::string s) {
  x.output = std::move(s);
  return x.output.c_str();
}

}  // namespace

extern "C" {

int zx_set_size(int rows, int cols) {
  Explorer& x = X();
  if (rows < 1 || rows > zelca::MAXV || cols < 1 || cols > zelca::MAXH) return 0;
  const int old_rows = zelca::DV;
  const int old_cols = zelca::DH;
  zelca::DV = static_cast<int16_t>(rows);
  zelca::DH = static_cast<int16_t>(cols);
  if (x.pattern_start) {
    // The cells beyond the old size may hold anything: clear them.
    for (int v = 0; v < rows; ++v) {
      for (int h = 0; h < cols; ++h) {
        if (v >= old_rows || h >= old_cols) x.start.cell[v * kGenSide + h] = 0;
      }
    }
  } else {
    LayType(x);
  }
  ShowNewStart(x);
  return 1;
}

int zx_rows(void) {
  (void)X();
  return zelca::DV;
}

int zx_cols(void) {
  (void)X();
  return zelca::DH;
}

int zx_set_rule(int32_t rule) {
  Explorer& x = X();
  if (rule < 0 || rule > 65535) return 0;
  x.rule = rule;
  zelca::Gen_wbit(rule, zelca::wolf);
  ShowNewStart(x);
  return 1;
}

int32_t zx_rule(void) { return X().rule; }

int zx_keep_rule(int32_t rule) {
  Explorer& x = X();
  if (rule < 0 || rule > 65535) return 0;
  x.rule = rule;
  zelca::Gen_wbit(rule, zelca::wolf);
  // At the start nothing has been computed yet: the start stays as it is
  // (a start type keeps its name and seed). Later, the universe shown
  // becomes the start, under its own generation number.
  if (x.generation != x.first || x.cur != 0) {
    x.start = x.grid[x.cur];
    x.first = x.generation;
    x.pattern_start = true;
    ShowStart(x);
  }
  return 1;
}

double zx_start_generation(void) { return X().first; }

int zx_set_start_generation(double generation) {
  Explorer& x = X();
  // Whole numbers up to 2^53, where a double still counts every one.
  if (!(generation >= 0 && generation <= 9007199254740992.0) ||
      generation != static_cast<double>(static_cast<int64_t>(generation))) {
    return 0;
  }
  x.first = generation;
  ShowStart(x);
  return 1;
}

int zx_rule_entry(int code) {
  (void)X();
  return code >= 0 && code < 16 ? zelca::wolf[code] : -1;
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

void zx_step(uint32_t n) {
  Explorer& x = X();
  uint32_t k = 0;
  while (n > 0) {
    if (k == static_cast<uint32_t>(kStepLimit)) k = 0;
    zelca::Itera_Rule(&x.grid[x.cur], &x.grid[1 - x.cur]);
    x.cur = 1 - x.cur;
    x.generation += 1;
    x.pops[k++] = CountLive(x.grid[x.cur]);
    --n;
  }
}

int zx_step_limit(void) { return kStepLimit; }
const int32_t* zx_populations(void) { return X().pops; }
void zx_reset(void) { ShowStart(X()); }
double zx_generation(void) { return X().generation; }
int zx_population(void) {
  Explorer& x = X();
  return CountLive(x.grid[x.cur]);
}
const int8_t* zx_cells(void) {
  Explorer& x = X();
  return x.grid[x.cur].cell;
}
int zx_stride(void) { return kGenSide; }
const int8_t* zx_start_cells(void) { return X().start.cell; }

void zx_set_cell(int v, int h, int state) {
  Explorer& x = X();
  BeginEdit(x);
  Put(x, v, h, state);
}

void zx_line(int v0, int h0, int v1, int h1, int state) {
  Explorer& x = X();
  BeginEdit(x);
  // The line is walked cell by cell: an end far outside the grid (no
  // pointer on the page is) sets only the other end's cell.
  const int lim = 4 * kGenSide;
  if (std::abs(v0) > lim || std::abs(h0) > lim || std::abs(v1) > lim || std::abs(h1) > lim) {
    Put(x, v1, h1, state);
    return;
  }
  // Bresenham's walk: every step moves to an 8-neighbour, so no cell of the
  // stroke is skipped.
  const int dv = std::abs(v1 - v0), sv = v0 < v1 ? 1 : -1;
  const int dh = -std::abs(h1 - h0), sh = h0 < h1 ? 1 : -1;
  int err = dv + dh;
  int v = v0, h = h0;
  for (;;) {
    Put(x, v, h, state);
    if (v == v1 && h == h1) break;
    const int e2 = 2 * err;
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
  zelca::GenNulla(&x.start);
  ShowNewStart(x);
}

char* zx_input(int n) {
  Explorer& x = X();
  if (n < 0 || n > kInputLimit) return nullptr;
  x.input.assign(static_cast<size_t>(n), '\0');
  return x.input.data();
}

int zx_input_limit(void) { return kInputLimit; }

int zx_read_rle(void) {
  Explorer& x = X();
  // The text ends at its first zero byte (a C string).
  const std::string text(x.input.c_str());
  int rows = zelca::DV, cols = zelca::DH;
  int header_rows = 0, header_cols = 0;
  if (zelca::common::RleHeaderSize(text, &header_cols, &header_rows) && header_rows >= 1 && header_cols >= 1) {
    // A header larger than the largest universe: the reader says so.
    rows = std::min<int>(header_rows, zelca::MAXV);
    cols = std::min<int>(header_cols, zelca::MAXH);
  }
  const int16_t old_rows = zelca::DV, old_cols = zelca::DH;
  zelca::DV = static_cast<int16_t>(rows);
  zelca::DH = static_cast<int16_t>(cols);
  zelca::GenNulla(&x.scratch);
  zelca::common::PatternError err;
  if (!zelca::common::ReadRle(text, rows, cols, &x.scratch, &err)) {
    zelca::DV = old_rows;
    zelca::DH = old_cols;
    x.error = "line " + std::to_string(err.line) + ", column " + std::to_string(err.column) + ": " + err.message;
    return 0;
  }
  x.error.clear();
  x.start = x.scratch;
  x.pattern_start = true;
  ShowNewStart(x);
  return 1;
}

const char* zx_write_rle(void) {
  Explorer& x = X();
  return Keep(x, zelca::common::WriteRle(x.grid[x.cur], zelca::DV, zelca::DH, x.rule));
}

const char* zx_start_rle(void) {
  Explorer& x = X();
  return Keep(x, zelca::common::WriteRle(x.start, zelca::DV, zelca::DH, x.rule));
}

const char* zx_golly_rule(void) {
  Explorer& x = X();
  return Keep(x, zelca::common::GollyRuleFile(x.rule));
}

int zx_output_length(void) { return static_cast<int>(X().output.size()); }

const char* zx_error(void) { return X().error.c_str(); }

}  // extern "C"
