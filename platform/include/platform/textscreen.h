#pragma once
// The 80-column, 25-row colour text screen: its memory of cell words, the
// text cursor, the sixteen palette registers and the user font, as the video
// BIOS (int86 0x10) and the text-mode routines see them; and how the screen
// reaches the terminal the program runs in.
//
// Screen memory is one run of 80 * 25 cell words, row after row: a word
// holds the character (code page 437) in its low byte and the attribute in
// its high byte (low four bits the foreground colour, high four bits the
// background colour; bit 7 gives the bright backgrounds, there is no blink).
// Cell (x, y), 1-based, is word (y - 1) * 80 + (x - 1).
#include <cstdint>
#include <string>

namespace zelca::platform {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextCells = kTextColumns * kTextRows;
constexpr int kGlyphRows = 16;           // scan lines of a character cell
constexpr uint16_t kBlankCell = 0x0720;  // a space, light grey on black

// The screen memory ("segment 0xB800"): kTextCells words.
uint16_t* text_screen_memory();

// The text cursor: position (0-based column and row, as the BIOS counts) and
// shape (start and end scan line). It shows when the start line is within the
// cell (0..15, bit 5 clear) and not below the end line; start line 16, as
// 0x10 sets it, hides it.
struct TextCursor {
  uint8_t column = 0, row = 0;
  uint8_t start = 6, end = 7;
};
TextCursor& text_cursor();
bool text_cursor_visible();

// The palette registers: register i gives colour index i its 6-bit colour
// value (bits 0..2 blue, green, red at two thirds; bits 3..5 the same at one
// third).
uint8_t* text_palette_registers();  // 16 registers
extern const uint8_t kDefaultPaletteRegisters[16];
// A colour value as 24-bit RGB (0xRRGGBB).
uint32_t palette_value_rgb(uint8_t value);

// The user font: 256 glyphs of 16 scan lines, bit 7 the leftmost pixel. It
// starts as the 8 by 8 font with every row doubled.
uint8_t* text_font_glyph(int code);  // code 0..255; the glyph's 16 bytes

// Back to the state of a freshly set 80-column colour mode: blank cells,
// cursor at the top left with scan lines 6..7, default palette and font.
void text_screen_reset();

// Code page 437 code -> Unicode code point, as the terminal shows it.
extern const char32_t kCp437ToUnicode[256];

// Brings the terminal up to date with the screen memory, the palette and the
// cursor: draws only the cells whose look changed since the last present.
// Nothing is written when the screen is not shown in a terminal (see below).
void text_screen_present();

// Marks a routine that changes the text screen: when the outermost such
// routine returns, the terminal is brought up to date (one present).
class TextScreenUpdate {
 public:
  TextScreenUpdate();
  ~TextScreenUpdate();
  TextScreenUpdate(const TextScreenUpdate&) = delete;
  TextScreenUpdate& operator=(const TextScreenUpdate&) = delete;
};

// Whether the text screen is shown in the terminal. Auto (the default): when
// standard output is a terminal and the runtime is not headless. Never while
// the graphics screen is open. The first
// present switches the terminal to its alternate screen; leaving restores it
// (alternate screen off, cursor shown, colours reset), which also happens at
// exit and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT
// (an uncaught exception).
enum class TextOutput { Auto, Off, Terminal };
void set_text_output(TextOutput mode);
bool text_output_active();  // true while the terminal shows the text screen
void text_screen_leave();   // restores the terminal now; safe to call any time

// Colours as the terminal gets them: 24-bit escapes, or the nearest of the
// 256-colour palette when the terminal does not announce true colour.
enum class TerminalColours { Auto, TrueColour, Palette256 };
void set_terminal_colours(TerminalColours mode);

// Far addresses. A 16:16 segment:offset pair stands for a pointer of this
// process: far_address registers the pointer and gives a pair that
// far_pointer resolves back (offsets within the registered block included).
// Segment 0xB800 is the text screen memory. Registrations are recycled
// oldest first after 1024 others, so a far address is for immediate use.
uint32_t far_address(const void* p);
constexpr uint16_t far_seg(uint32_t fa) { return static_cast<uint16_t>(fa >> 16); }
constexpr uint16_t far_off(uint32_t fa) { return static_cast<uint16_t>(fa & 0xFFFF); }
// The pointer for seg:off; nullptr when the segment stands for nothing.
const void* far_pointer(uint16_t seg, uint16_t off);

// The terminal bytes that draw every cell of the screen as a present does
// (positions, colours, UTF-8 characters), without writing them anywhere.
std::string render_text_frame();

}  // namespace zelca::platform
