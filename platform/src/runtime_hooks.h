#pragma once
// What the graphics library asks of the platform runtime when the graphics
// screen opens (initgraph) and closes (closegraph).

namespace zelca::platform {
void runtime_open_screen();
void runtime_close_screen();
}  // namespace zelca::platform
