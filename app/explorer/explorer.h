#pragma once
// The explorer page's module: one universe, its rule, its start
// configuration and its generations, behind a small C interface that the
// page (and any other page) calls in WebAssembly. The universe is the engine
// core's value (engine/universe.h: one bit a cell, bounded or a torus), stepped
// by the core's packed step (the WebAssembly SIMD kernel in the browser) and
// laid by its start configurations; patterns are the batch runner's files.
// So a universe here is the one zelca-batch computes for the same size,
// topology, rule, start and seed. docs/explorer.md describes the interface.
//
// Numbers in and out are 32-bit (generation numbers doubles, exact to 2^53:
// the module counts them in 64 bits, a page's numbers hold them exactly); texts are zero-terminated UTF-8 (patterns are ASCII). A text
// returned stays valid until the next call that returns one; a pointer to
// cells or pixels until the next call that changes what it shows.
#include <cstdint>

extern "C" {

// The universe's size: 1 to zx_max_side() rows and columns, at most
// zx_max_cells() cells in all (limits set by the module's memory; see
// docs/explorer.md). A new size lays the start again: a start type with its
// seed, a pattern cropped or widened with dead cells. Returns 1, or 0
// (nothing changed; zx_error says why) for a size out of range or one the
// memory cannot hold.
int zx_set_size(int rows, int cols);
int zx_rows(void);
int zx_cols(void);
int zx_max_side(void);
int zx_max_cells(void);

// The topology: 0 bounded (the dead border: the first and last row and
// column are dead from generation 1 on), 1 a torus (every cell computed, the
// neighbours wrapping at the edges). A new topology lays the start again as
// a new size does (a pattern keeps its cells), at generation 0. Returns 1,
// or 0 (nothing changed) for another number.
int zx_set_topology(int topology);
int zx_topology(void);

// The rule, 0 to 65535: the universe goes back to generation 0 under it.
// Returns 1, or 0 (nothing changed) for a number out of range.
int zx_set_rule(int32_t rule);
// The rule, 0 to 65535, while the run goes on from the generation shown:
// that universe becomes the start (a pattern), numbered with its
// generation, and the counter goes on from there (zx_reset comes back to
// it). At the start itself the start is kept as it is (a start type with its
// seed). Returns 1, or 0 (nothing changed) for a number out of range.
int zx_keep_rule(int32_t rule);
// The start's generation number: 0, or the generation a zx_keep_rule took
// it at. zx_set_start_generation numbers the start `generation` (a whole
// number from 0 to 2^53) and shows it; returns 0 (nothing changed) for any
// other number. Every other call that lays a start numbers it 0.
double zx_start_generation(void);
int zx_set_start_generation(double generation);
int32_t zx_rule(void);
// Entry `code` (0 to 15) of the rule table: the next state for that
// neighbourhood code; -1 for a code out of range.
int zx_rule_entry(int code);

// The rule's images under the eight rotations and reflections of the
// neighbourhood (k 0 to 7: identity, quarter turn clockwise, half turn,
// quarter turn anticlockwise, left-right mirror, top-bottom mirror, main
// diagonal, antidiagonal; -1 for k or a rule out of range), its symmetry
// class (the smallest of them) and whether it is its own left-right mirror.
int32_t zx_rule_image(int32_t rule, int k);
int32_t zx_symmetry_class(int32_t rule);
int zx_is_own_mirror(int32_t rule);

// Lays a start type, named as zelca-batch's --start names it (mid, random1,
// all, random, p=0.01 ... p=0.99, alt, and whatever else that option names),
// drawn with `seed` as zelca-batch --seed does, at generation 0. Returns 1,
// or 0 (nothing changed, zx_error says why) for a name it does not know.
int zx_set_start(const char* name, uint32_t seed);
// The start type's name, or "" when the start is a pattern (read, drawn,
// cleared).
const char* zx_start_name(void);
uint32_t zx_seed(void);

// Generations: zx_step computes n more (the populations of each new one are
// then at zx_populations(), n entries for n of at most zx_step_limit(); a
// larger n is done in parts and keeps the last part's), zx_reset goes back
// to the start (generation zx_start_generation()).
void zx_step(uint32_t n);
int zx_step_limit(void);
const int32_t* zx_populations(void);
void zx_reset(void);
double zx_generation(void);
// Goes to generation g of the run (a whole number from the start's
// generation number to 10^15). A generation the cycle search has computed
// (below) is there at once, as is any generation once the cycle is known:
// generation T + (g - T) mod P, on a torus moved by the shift once for each
// whole period skipped, exactly. Until then a later one is computed from
// the search's last generation, when that takes at most 2^29 cell updates
// (2^29 / cells generations, at least 1). Returns 1, or 0 (nothing changed,
// zx_error says why) for another number or a generation too far ahead.
// zx_populations is left as it was.
int zx_set_generation(double generation);

// The run's cycle: the earliest generation t that repeats an earlier
// generation i, exactly, or on a torus up to a translation (generation t is
// generation i moved by the shift (dx, dy): dx columns to the right, dy rows
// down, each in (-size/2, size/2], the preferred shift: the zero one when it
// fits, else the smallest |dx| + |dy|). The search runs from the start
// under the rule as the generations are stepped, kept at the generation
// shown by zx_step (it sees a repeat a few generations after it happens),
// in bounded memory; it begins again whenever the start or the rule
// changes (drawn, laid, read, resized, a new topology, zx_set_rule,
// zx_keep_rule), not when the start is only numbered anew or shown again.
// zx_cycle_transient: T, the first generation on the cycle, counted as the
// generation counter counts (the start's number plus i), and
// zx_cycle_period: P = t - i; both -1 while the cycle is not known.
// zx_cycle_dx, zx_cycle_dy: the shift (0 on a bounded universe, and while
// the cycle is not known: a shift of -1 is a real one). zx_cycle_class: as
// the atlas names it, "dies", "fixed", "full", "periodic" or "travelling",
// "" while not known ("undecided" only should the search pass 2^53
// generations). zx_cycle_searched: the last generation the search has
// computed, counted from the start. The numbers are doubles, exact to 2^53.
double zx_cycle_transient(void);
double zx_cycle_period(void);
int zx_cycle_dx(void);
int zx_cycle_dy(void);
const char* zx_cycle_class(void);
double zx_cycle_searched(void);
// Live cells of the generation shown (the step's own count).
int zx_population(void);
// The generation shown as one byte a cell: cell (v, h) is
// zx_cells()[v * zx_stride() + h], 0 or 1, for v below zx_rows() and h below
// zx_cols(). The bytes are made from the universe by the call (a copy, rows
// by columns: zx_stride() is zx_cols()); null when the memory cannot hold
// them (zx_error says so).
const int8_t* zx_cells(void);
int zx_stride(void);
// The start (the generation zx_reset shows), laid out as zx_cells.
const int8_t* zx_start_cells(void);
// A number that changes whenever the start does (a start laid, drawn, read,
// resized or taken by zx_keep_rule), so that a page can keep what it made
// of the start until it changes.
uint32_t zx_start_serial(void);

// Pixels of the generation shown, for the page to put on its canvas: the
// RGBA words of zx_set_colours (dead, live, and for a bounded universe's
// border cells their own two), `rows` by `cols` pixels from cell (v0, h0),
// each pixel showing 2^shift by 2^shift cells (shift 0 to 4: from one pixel a
// cell down to 1/16 of a pixel a cell). A pixel of several cells has the
// colour between dead and live by the share of its cells that are live
// (those of a bounded universe's border in the border's colours); pixels
// beyond the universe are 0. Pixel (i, j) is word i * cols + j. Null for v0
// or h0 outside the universe, a size below 1, more than zx_render_limit()
// pixels, or a shift outside 0 to 4.
void zx_set_colours(uint32_t dead, uint32_t live, uint32_t dead_border, uint32_t live_border);
const uint32_t* zx_render(int v0, int h0, int rows, int cols, int shift);
int zx_render_limit(void);

// Drawing. At generation 0 these change the start configuration; at a later
// generation the universe shown first becomes the start configuration
// (generation 0 again), so that generation 0 is always what was drawn.
// The start is a pattern from then on. Cells outside the universe are left
// alone. zx_set_cell: one cell; zx_line: every cell of the straight line
// from (v0, h0) to (v1, h1), both ends included, with no gaps; zx_clear: all
// cells dead.
void zx_set_cell(int v, int h, int state);
void zx_line(int v0, int h0, int v1, int h1, int state);
void zx_clear(void);

// Patterns. zx_input(n) gives a buffer for n bytes of text (and a closing
// zero, which it writes); the caller fills it, then zx_read_rle reads it as
// the start configuration: the universe takes the size in the pattern's
// header, or its bounded plane's (and bounded topology) or its torus's (and
// the torus topology) under one of our Golly rule tags (without a header it
// keeps its size; without a tag of ours, its topology), generation 0. A
// pattern of any size up to the limits of zx_set_size. Returns 1, or 0 with
// zx_error saying where and why (nothing changed). zx_input returns null for
// n below 0 or above zx_input_limit() (two bytes a cell of the largest
// universe and 16 MiB for comments: more than any pattern of it needs).
char* zx_input(int n);
int zx_input_limit(void);
int zx_read_rle(void);
// The generation shown (zx_write_rle) or generation 0 (zx_start_rle) as the
// batch runner writes RLE (a torus under its ":T<cols>,<rows>" tag);
// zx_output_length() is the last text's length.
const char* zx_write_rle(void);
const char* zx_start_rle(void);
// The Golly rule file of the current rule (the text of Zelca-<rule>.rule),
// with which Golly evolves those patterns as here.
const char* zx_golly_rule(void);
int zx_output_length(void);

// The last error's message ("" when the last call that can fail did not).
const char* zx_error(void);

}  // extern "C"
