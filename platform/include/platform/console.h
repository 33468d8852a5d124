#pragma once
// The console: keys and text colours. Text goes out through std::printf.
// Before the graphics screen opens and after textmode(3), keys come from the
// terminal (or standard input); while the graphics screen is open they come
// from the window (or the headless script), as PC key codes.

namespace zelca {

// Waits for one key and returns it, without echo. An extended key (function
// and cursor keys) arrives as 0, then its scan code (F1: 0, 59).
int getch();
// Nonzero when a key is waiting; does not read it.
int kbhit();
// 3: 80-column colour text. Ends graphics mode (closes the window).
void textmode(int newmode);
void textcolor(int newcolor);
void textbackground(int newcolor);

}  // namespace zelca
