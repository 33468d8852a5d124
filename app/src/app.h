#pragma once
// The desktop program: the start-up sequence and the command loop, the
// evolution run and its display, the desktop with its information fields and
// rule strip, and the dialogs for the rule slider, the universe size and the
// drawing of a start configuration.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace zelca {

// The height in pixels of the trace bar of an all-live universe.
extern int16_t deltaLW;

// The generation counter of the run in progress, or of the last run when none
// is in progress (0 for the start configuration). It counts in 64 bits, so a
// run of any length goes on counting.
extern int64_t run_generation;

// --- The run and its display ---------------------------------------------

// One run: lays the start configuration gen_t into gp[0], shows it, builds the
// rule table w_bit from w_num and then computes and shows one generation after
// another until a left or right click or a key. gp points to the pair of grids.
void Itera(int16_t gen_t, int32_t w_num, int16_t* w_bit, Gen* gp);

// Paints the universe of gp in the viewport and draws the trace bar of
// generation `time` (its column is 10 + time mod 418).
void Out_gen(int64_t time, const Gen* gp);

// --- The desktop ----------------------------------------------------------

void Desk();
void Field(int16_t x1, int16_t y1, int16_t len, const char* titolo, const char* text);
void Group(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text);
// The rule strip: the number and its 16 digits (the engine's rule display).
void RuleStrip(int32_t wnum, const int16_t* w_bit);
// The "Actual:" field with the label of the start configuration being laid
// (the engine's start display).
void ShowActual(const char* label);
// Points the engine's display hooks at RuleStrip and ShowActual.
void AttachDisplays();

// --- The dialogs ----------------------------------------------------------

void PSlide(int32_t wn);
int32_t GetSlide(int32_t wn);
int8_t GetSpace(int16_t* nv, int16_t* nh);
void OutCoord(int16_t x, int16_t y, int16_t xc, int16_t yc);
int8_t DrawBit(Gen* ng);

// Waits, polling the driver, until no mouse button is held: a dialog that ends
// on a held button calls it before it returns, so that the same press neither
// stops the run that follows nor reaches the button table as a new click.
void WaitButtonsUp();

// Formats into a buffer of the given size, cutting the text to fit (the
// buffers are sized for the values the program shows; nothing is written
// beyond them whatever a value is).
void FormatText(char* out, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// --- The program ----------------------------------------------------------

// The farewell: back to text mode and two lines on the console.
void Saluti();

// The whole program; returns the exit code.
int ZelcaMain(int argc, char** argv);

}  // namespace zelca
