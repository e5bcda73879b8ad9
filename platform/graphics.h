#pragma once
// State of the CGA 320 x 200 four-colour mode kept beside display memory.
#include <cstdint>

namespace platform {

struct DisplayMemory;

struct GraphicsState {
  // The last point referenced by a drawing, where a relative line starts.
  float lastX = 160, lastY = 100;
  // Circle aspect in steps of 1/256.
  int aspect256 = 213;
};

// Pixels of the graphics mode (colour 0..3); points outside the screen are
// ignored by setPixel and read as 0.
void setPixel(DisplayMemory& memory, int x, int y, int colour);
int getPixel(const DisplayMemory& memory, int x, int y);

// Draws a character cell (row 1..25, column 1..40) of the graphics text.
void drawGlyph(DisplayMemory& memory, int row, int column, std::uint8_t code, int colour);

}  // namespace platform
