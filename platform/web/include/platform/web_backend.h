#pragma once
// The web backend: the program in a web page. The screen is shown on the
// page's canvas (640 by 480, scaled by the page), the page's mouse and
// keyboard are the host's, and the program yields to the browser from
// inside its own polling loops.

namespace zelca::platform {

// Registers the web backend for BackendKind::Web, and for BackendKind::Window
// too: in the page, the canvas is the program's window. Call before start().
void install_web_backend();

}  // namespace zelca::platform
