#pragma once
// The text-mode services: cell attributes, direct writes into the 80-column
// colour text screen, framed windows with shadows, the console's colours and
// scrolling; the speaker, the text font, the palette registers, the text
// cursor, the date and time as text, and reading a key with its extended flag.
//
// Columns count 1 to 80 and rows 1 to 25. Cells that would lie outside the
// screen are skipped, so nothing is written beyond the screen's memory.
#include <cstddef>

namespace zelca {

// The column and row counters of these routines.
extern int iciclo;
extern int jciclo;

// The frame characters of Xwin (code page 437), by border type - 1:
// angoli the corners top-left, top-right, bottom-left, bottom-right;
// bordi the side, top and bottom characters.
extern const char* const angoli[2];
extern const char* const bordi[2];

// (sfondo * 16 + chcol) * 256 in 16-bit arithmetic: the attribute in the
// high byte, ready to add a character code to. Nothing is masked.
int Calcattr(int sfondo, int chcol);
// Writes the cell word attrib into every cell of columns x1..x2, rows y1..y2.
void Dirscreen(int x1, int y1, int x2, int y2, int attrib);
// Sets the attribute byte of the same cells to attrib, keeping the characters.
void Ombscreen(int x1, int y1, int x2, int y2, char attrib);
// Writes msg from (xpos, ypos) rightwards with attribute Calcattr(colsf,
// colch); past column 80 it goes on at column 1 of the next row, and it
// stops at the last cell of the screen.
void Wrtd(int xpos, int ypos, int colsf, int colch, const char* msg);
// A framed window with corners (xu, yu) and (xd, yd), interior in attribute
// colsf * 16 + colbr + 1, frame in colsf * 16 + colbr, and a shadow of
// attribute colomb to its lower right. tipbor 1: block frame, 2: double
// lines; any other type draws nothing.
void Xwin(int xu, int yu, int xd, int yd, int colsf, int colbr, char colomb, int tipbor);
// The console's text colours: foreground b, background a.
void Tex(int a, int b);
// Scrolls rows 1 to 23 by one line through the video BIOS: AH 6 up, 7 down;
// the new line is blank, white on blue.
void SCROLL(int AH);

// Sounds Freq hertz for Delay milliseconds.
void Beep(int Freq, int Delay);
// Replaces the glyph of code Nch in the text font with the 16 bytes at Newtable.
void Newfont(int Nch, const unsigned char* Newtable);
// Sets palette register pal to the colour value valr (0..63).
void Asscolor(int pal, int valr);
// Restores the sixteen default palette registers.
void Restcol();
void CURSORE_OFF();
void CURSORE_ON();
// Today's date as "DD/MM/YYYY" and the time as "H:MM:SS", in heap blocks of
// 11 and 12 bytes that the caller frees. Null when no memory is left.
char* GetSData();
char* GetSTime();
// Reads one key; *fl becomes 1 for an extended key (whose second code is
// returned), else 0.
char CodScan(int* fl);

// Test seam: the allocator of GetSData and GetSTime (std::malloc by default).
extern void* (*textmode_alloc)(std::size_t size);

}  // namespace zelca
