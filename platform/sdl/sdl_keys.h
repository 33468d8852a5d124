#pragma once
// Host keys and typed text to PC key codes (see HostEvent::key).
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace zelca::platform {

// The PC code of a key press that produces no text: Enter 13, Backspace 8,
// Tab 9, Escape 27, Ctrl+letter 1..26, and the function, cursor and editing
// keys as 0x100 + their scan code. 0 when the key gives no code here
// (printable characters arrive as text instead).
uint16_t pc_key_from_keydown(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);

// The code page 437 code of a Unicode character, or 0 when the code page
// has none (control characters included).
uint8_t cp437_from_unicode(uint32_t cp);

// Appends one code per character of UTF-8 text that code page 437 can show;
// other characters and malformed bytes are dropped.
void cp437_from_utf8(const char* text, std::vector<uint16_t>& out);

}  // namespace zelca::platform
