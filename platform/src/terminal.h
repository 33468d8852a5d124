#pragma once
// Keys from the terminal (or standard input) while the graphics screen is
// not open, and the terminal's state around each read.
#include <cstddef>
#include <cstdint>

namespace zelca::platform::term {

// What the bytes at the start of a buffer mean as PC key codes.
struct Decoded {
  bool complete = false;  // false: a sequence has begun; more bytes may finish it
  size_t used = 0;        // bytes consumed
  int count = 0;          // codes produced: 0 (unknown sequence), 1 or 2
  int codes[2] = {0, 0};  // an extended key is 0 then its scan code
};

// Decodes one key. more_may_follow: further bytes could still arrive (the
// ~30 ms after an ESC have not passed); when false, an unfinished sequence is
// decided at once (a lone ESC is 27). LF is 13, DEL (127) is 8.
Decoded decode_terminal_bytes(const unsigned char* bytes, size_t n, bool more_may_follow);

// getch on the terminal: one code, waiting for a key; without echo and
// without waiting for Enter. When standard input is not a terminal, one byte
// (LF as 13, DEL as 8); at the end of the input it returns 13 at once.
int read_key();
// kbhit on the terminal: a code is waiting (at the end of piped input: 1).
bool key_waiting();

// Puts the terminal back as it was (a no-op when it is not changed).
// Async-signal-safe.
void restore();
// Drops codes left over from an extended key (between sessions).
void reset();

}  // namespace zelca::platform::term
