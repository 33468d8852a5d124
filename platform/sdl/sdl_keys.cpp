#include "sdl_keys.h"

namespace zelca::platform {

namespace {

// Unicode of the code page's characters 128..255.
constexpr uint16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr uint16_t ext(int scan) { return static_cast<uint16_t>(0x100 + scan); }

}  // namespace

uint16_t pc_key_from_keydown(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_F1:
    case SDL_SCANCODE_F2:
    case SDL_SCANCODE_F3:
    case SDL_SCANCODE_F4:
    case SDL_SCANCODE_F5:
    case SDL_SCANCODE_F6:
    case SDL_SCANCODE_F7:
    case SDL_SCANCODE_F8:
    case SDL_SCANCODE_F9:
    case SDL_SCANCODE_F10: return ext(59 + (scancode - SDL_SCANCODE_F1));
    case SDL_SCANCODE_F11: return ext(133);
    case SDL_SCANCODE_F12: return ext(134);
    case SDL_SCANCODE_HOME: return ext(71);
    case SDL_SCANCODE_UP: return ext(72);
    case SDL_SCANCODE_PAGEUP: return ext(73);
    case SDL_SCANCODE_LEFT: return ext(75);
    case SDL_SCANCODE_RIGHT: return ext(77);
    case SDL_SCANCODE_END: return ext(79);
    case SDL_SCANCODE_DOWN: return ext(80);
    case SDL_SCANCODE_PAGEDOWN: return ext(81);
    case SDL_SCANCODE_INSERT: return ext(82);
    case SDL_SCANCODE_DELETE: return ext(83);
    default: break;
  }
  // The keypad without Num Lock is a second set of cursor keys; with it,
  // its digits arrive as text.
  if (!(mod & KMOD_NUM)) {
    switch (scancode) {
      case SDL_SCANCODE_KP_7: return ext(71);
      case SDL_SCANCODE_KP_8: return ext(72);
      case SDL_SCANCODE_KP_9: return ext(73);
      case SDL_SCANCODE_KP_4: return ext(75);
      case SDL_SCANCODE_KP_6: return ext(77);
      case SDL_SCANCODE_KP_1: return ext(79);
      case SDL_SCANCODE_KP_2: return ext(80);
      case SDL_SCANCODE_KP_3: return ext(81);
      case SDL_SCANCODE_KP_0: return ext(82);
      case SDL_SCANCODE_KP_PERIOD: return ext(83);
      default: break;
    }
  }
  // Ctrl with a letter gives no text; the PC gives the control codes 1..26.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z)
    return static_cast<uint16_t>(sym - SDLK_a + 1);
  return 0;
}

uint8_t cp437_from_unicode(uint32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<uint8_t>(cp);
  if (cp < 0xA0) return 0;
  for (int i = 0; i < 128; ++i)
    if (kUpperHalf[i] == cp) return static_cast<uint8_t>(128 + i);
  return 0;
}

void cp437_from_utf8(const char* text, std::vector<uint16_t>& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    uint32_t cp;
    int more;
    if (*s < 0x80) {
      cp = *s;
      more = 0;
    } else if ((*s & 0xE0) == 0xC0) {
      cp = *s & 0x1F;
      more = 1;
    } else if ((*s & 0xF0) == 0xE0) {
      cp = *s & 0x0F;
      more = 2;
    } else if ((*s & 0xF8) == 0xF0) {
      cp = *s & 0x07;
      more = 3;
    } else {
      ++s;  // a stray continuation byte or an invalid lead byte
      continue;
    }
    ++s;
    bool ok = true;
    for (int i = 0; i < more; ++i) {
      if ((*s & 0xC0) != 0x80) {
        ok = false;  // truncated sequence: resume at this byte
        break;
      }
      cp = (cp << 6) | (*s & 0x3F);
      ++s;
    }
    if (!ok) continue;
    if (const uint8_t code = cp437_from_unicode(cp)) out.push_back(code);
  }
}

}  // namespace zelca::platform
