#pragma once
// Shows the 320 x 200 graphics screen in terminal cells: the picture as
// large as the cells allow at the PC's 4:3 shape, centred, each cell a block
// character in the two PC colours that best show its pixels.
#include <cstdint>
#include <vector>

#include "platform/display_memory.h"

namespace platform {

struct BlockCell {
  char32_t glyph = U' ';
  std::uint8_t foreground = 7, background = 0;  // PC colours 0..15
  friend bool operator==(const BlockCell&, const BlockCell&) = default;
};

struct BlockFrame {
  int columns = 0, rows = 0;
  std::vector<BlockCell> cells;  // row-major, columns x rows
  const BlockCell& at(int column, int row) const { return cells[row * columns + column]; }
};

// The whole terminal area of `columns` x `rows` cells.
BlockFrame mapGraphics(const DisplayMemory& memory, int columns, int rows);

}  // namespace platform
