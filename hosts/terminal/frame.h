#pragma once
// The terminal's whole area as cells, built from the machine's frame: what
// the screen writer is to make the terminal show.
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/display_memory.h"

namespace platform::terminal {

// One terminal cell: a character in two of the PC's colours.
struct Cell {
  char32_t glyph = U' ';
  std::uint8_t foreground = 7, background = 0;  // PC colours 0..15
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Frame {
 public:
  Frame() = default;
  Frame(int columns, int rows, Cell fill = Cell{});
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool empty() const { return cells_.empty(); }
  Cell& at(int column, int row) { return cells_[index(column, row)]; }
  const Cell& at(int column, int row) const { return cells_[index(column, row)]; }
  // Row by row, columns() x rows().
  const std::vector<Cell>& cells() const { return cells_; }

 private:
  std::size_t index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }
  int columns_ = 0, rows_ = 0;
  std::vector<Cell> cells_;
};

// Where the 80 x 25 text screen stands in a terminal of the given size:
// centred when it fits (the margins are the PC's black border).
struct Placement {
  bool fits = false;
  int left = 0, top = 0;
};
Placement placeText(int columns, int rows);

// A terminal of `columns` x `rows` cells blank but for `notice`, one line
// in the middle.
Frame noticeFrame(int columns, int rows, std::u32string_view notice);

// What the terminal of `columns` x `rows` cells shows for display memory
// in the given mode. A text screen that does not fit, or a picture that
// cannot write its text readably, shows `tooSmall` instead, one line in
// the middle.
Frame composeFrame(const DisplayMemory& memory, Mode mode, int columns, int rows,
                   std::u32string_view tooSmall = {});

}  // namespace platform::terminal
