#pragma once
// The CGA 320 x 200 four-colour mode kept in display memory: pixels, the
// state of the drawing commands, and the 8 x 8 CP866 glyphs of its text.
#include <array>
#include <cstdint>
#include <span>

namespace platform {

struct DisplayMemory;

struct GraphicsState {
  // The last point referenced by a drawing, where a relative line starts.
  float lastX = 160, lastY = 100;
  // The mode's circle aspect in steps of 1/256: 213/256 makes a circle
  // round on a 4:3 display of 320 x 200 pixels.
  int aspect256 = 213;
};

inline constexpr int kGraphicsWidth = 320, kGraphicsHeight = 200;
inline constexpr int kTextRows = 25, kGraphicsTextColumns = 40;

// Pixels of the graphics mode (colour 0..3); points outside the screen are
// ignored by setPixel and read as 0.
void setPixel(DisplayMemory& memory, int x, int y, int colour);
int getPixel(const DisplayMemory& memory, int x, int y);
// The 320 pixels of line y, as getPixel reads them, at once.
void getLine(const DisplayMemory& memory, int y, std::uint8_t* out);
// Whether every pixel of line y (0..199) is colour 0, told from the
// line's bytes without unpacking them.
bool lineBlank(const DisplayMemory& memory, int y);

// The eight rows of a CP866 glyph, top first, the leftmost pixel in bit 7.
const std::array<std::uint8_t, 8>& glyphRows(std::uint8_t code);

// Draws a character cell (row 1..25, column 1..40) of the graphics text:
// the glyph's pixels in `colour`, the rest of the cell in colour 0.
void drawGlyph(DisplayMemory& memory, int row, int column, std::uint8_t code, int colour);

// What a text cell of the graphics screen holds, read back from its pixels.
struct CellGlyph {
  // Set when the pixels of one colour form exactly the glyph of some CP866
  // byte, every glyph pixel in that colour and no other pixel of it; the
  // other pixels may be black or, where a drawing crossed the cell after
  // the text, of other colours.
  bool matches = false;
  // Set when every pixel that is not the glyph's is black, as text leaves
  // a cell.
  bool exact = false;
  int colour = 0;  // the glyph's colour (0 for a blank cell)
  // The CP866 bytes whose glyph this is (one glyph may stand for several
  // characters, such as Latin A and Cyrillic А); blank cells list none.
  std::span<const std::uint8_t> codes;
};
CellGlyph readCell(const DisplayMemory& memory, int row, int column);

}  // namespace platform
