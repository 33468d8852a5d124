#pragma once
// Between the text screen's parts: the video BIOS changes the screen behind
// the terminal's back in ways a cell diff cannot see (a new font).
namespace zelca::platform {
// The next present redraws every cell.
void invalidate_terminal();
}  // namespace zelca::platform
