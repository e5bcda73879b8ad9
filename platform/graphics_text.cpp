#include "platform/display_memory.h"
#include "platform/graphics.h"

namespace platform {

// Placeholder until the 8 x 8 console font is generated into the build:
// a character cell is cleared to the background.
void drawGlyph(DisplayMemory& memory, int row, int column, std::uint8_t, int) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) setPixel(memory, (column - 1) * 8 + x, (row - 1) * 8 + y, 0);
}

}  // namespace platform
