#pragma once
// The graphical interface toolkit: bevelled frames, shadowed text, the help
// bar, colour schemes and windows; buttons; the pop-up option menu with
// screen save and restore; a text input field and alert icons.
#include <cstddef>
#include <cstdint>

namespace zelca {

// Colour schemes: red, green, blue (0..63) for palette colours 0, 1, 2, 3.
extern const int16_t GreenMenu[12];
extern const int16_t GrayMenu[12];
// The help bar's text when it is given the empty text.
extern const char* const default_msg;

void Cornice(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int8_t LUCE);
void GText(int16_t x, int16_t y, int8_t ombra, const char* testo);
void NewColorMenu(const int16_t* CTable);
void BarraHelp(const char* infbar);
void Win(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int col, int coltit, int colbordo, const char* msg, int WINUM);

// A button of a button table: top-left corner of its face and its label.
struct Gitem {
  int16_t x;
  int16_t y;
  const char* Gi;
};

int16_t GENbutton(int16_t x, int16_t y, const char* MSG, int8_t Tipo);
int8_t SELECTbutton(const Gitem* G, int8_t dim);
void OKbutton(int16_t x, int16_t y);

int8_t GetItemOpts(int16_t x1, int16_t y1, int16_t amp, const char* const* MenuOpts, int8_t size_vett, void** buf);
void MenuMask(int16_t xini, int16_t yini, int16_t large, const char* const* MenuOpts, int8_t dim);
void SalvaBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int8_t tipo, void** buf);
void TornaBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int8_t tipo, void** buf);
void WAIT_MOUSE();
// Where the screen saves take their blocks from: std::malloc unless replaced
// (a test replaces it to see a save survive a heap that has nothing left).
// Blocks are always given back with std::free. Passing nullptr restores
// std::malloc; the previous allocator is returned.
using BlockAllocator = void* (*)(std::size_t size);
BlockAllocator SetBlockAllocator(BlockAllocator allocator);
void Swap(int16_t* val1, int16_t* val2);

// Returns the entered text, or the empty text after Escape. The text lives in
// a buffer of the toolkit that the next call reuses.
const char* XInput(int16_t x, int16_t y, int8_t colsf, int8_t colch, const char* start_msg, int8_t maxch);
void Interroga(int16_t x, int16_t y);
void Esclama(int16_t x, int16_t y);

}  // namespace zelca
