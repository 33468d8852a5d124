// Host keys and typed text become the PC's key codes.
#include <gtest/gtest.h>

#include <vector>

#include "sdl_keys.h"

namespace zelca::platform {
namespace {

TEST(PcKeys, KeysWithoutText) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    uint16_t code;
  };
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 13},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8},
      {SDL_SCANCODE_TAB, SDLK_TAB, 0, 9},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27},
      {SDL_SCANCODE_F1, SDLK_F1, 0, 0x100 + 59},
      {SDL_SCANCODE_F5, SDLK_F5, 0, 0x100 + 63},
      {SDL_SCANCODE_F10, SDLK_F10, 0, 0x100 + 68},
      {SDL_SCANCODE_F11, SDLK_F11, 0, 0x100 + 133},
      {SDL_SCANCODE_F12, SDLK_F12, 0, 0x100 + 134},
      {SDL_SCANCODE_HOME, SDLK_HOME, 0, 0x100 + 71},
      {SDL_SCANCODE_UP, SDLK_UP, 0, 0x100 + 72},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x100 + 73},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x100 + 75},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0x100 + 77},
      {SDL_SCANCODE_END, SDLK_END, 0, 0x100 + 79},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 0x100 + 80},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0x100 + 81},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0x100 + 82},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x100 + 83},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, 1},
      {SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, 3},
      {SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_SHIFT, 26},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 0x100 + 72},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 0x100 + 83},
      // These arrive as text (or mean nothing to the PC): no code here.
      {SDL_SCANCODE_A, SDLK_a, 0, 0},
      {SDL_SCANCODE_A, SDLK_a, KMOD_SHIFT, 0},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, 0},
      {SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, 0},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc_key_from_keydown(c.scancode, c.sym, c.mod), c.code)
        << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
}

TEST(PcKeys, TypedTextInCodePage437) {
  struct Case {
    const char* utf8;
    std::vector<uint16_t> codes;
  };
  const Case cases[] = {
      {"aZ 7?~", {'a', 'Z', ' ', '7', '?', '~'}},
      {"\xC3\xA9\xC3\x87", {130, 128}},                           // é Ç
      {"\xCE\xB4\xCF\x86", {235, 237}},                           // δ φ
      {"\xE2\x95\x94\xE2\x96\x88\xE2\x96\x91", {201, 219, 176}},  // ╔ █ ░
      {"\xC2\xBD\xC2\xA0", {171, 255}},                           // ½ and the no-break space
      {"\xE2\x82\xAC", {}},                                       // € is not in the code page
      {"\xF0\x9F\x98\x80x", {'x'}},                               // nor is an emoji
      {"\x01\x1B\x7F", {}},                                       // control characters are no text
      {"\xC3", {}},                                               // cut short at the end
      {"\xC3"
       "A",
       {'A'}},  // cut short by a new character
      {"\x80\xBF"
       "b",
       {'b'}},  // stray continuation bytes
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> out;
    cp437_from_utf8(c.utf8, out);
    EXPECT_EQ(out, c.codes) << c.utf8;
  }
}

TEST(PcKeys, EveryUpperHalfCharacterMapsBack) {
  // Each of the 128 upper codes has its own Unicode character.
  std::vector<uint32_t> seen;
  for (uint32_t cp = 0xA0; cp < 0x2600; ++cp)
    if (const uint8_t code = cp437_from_unicode(cp)) seen.push_back(code);
  ASSERT_EQ(seen.size(), 128u);
  std::vector<bool> hit(256, false);
  for (uint32_t c : seen) {
    EXPECT_GE(c, 128u);
    EXPECT_FALSE(hit[c]) << c;
    hit[c] = true;
  }
}

}  // namespace
}  // namespace zelca::platform
