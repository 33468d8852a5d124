#pragma once
// The console's text colours as textcolor and textbackground last set them,
// for the text-mode screen.

namespace zelca::platform {
int console_text_color();       // 7 (light grey) until textcolor is called
int console_text_background();  // 0 (black) until textbackground is called
}  // namespace zelca::platform
