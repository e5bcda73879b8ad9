#pragma once
// Shows the 320 x 200 graphics screen in terminal cells: the picture as
// large as the cells allow at the PC's 4:3 shape, centred, each cell a block
// character in the two PC colours that best show its pixels.
//
// Every lit pixel lights the part of the cell it falls in, so a line one
// pixel wide never vanishes. Text written on the graphics screen whose
// cells still show exactly their glyphs comes out as the characters
// themselves, so captions stay readable at every size the picture is shown
// (a text row whose pixels hold no cell's middle takes the cell that holds
// its own middle).
#include <cstdint>

#include "pc/display_memory.h"
#include "hosts/terminal/frame.h"

namespace platform::terminal {

// Where the picture stands in a terminal of `columns` x `rows` cells (a
// cell taken as twice as high as wide), counted from 0.
struct PictureArea {
  int left = 0, top = 0, columns = 0, rows = 0;
  // Beyond the size of an 80 x 25 screen, cells may also be split at
  // eighths (U+2581..U+258F, U+2594, U+2595); otherwise at halves only.
  bool eighths = false;
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};
PictureArea pictureArea(int columns, int rows);

// Whether the picture in a terminal of `columns` x `rows` cells can write
// its text readably: a cell at least for each of the graphics screen's 40
// text columns (a terminal of 40 x 15 and more). A smaller terminal shows
// the one-line notice that a text screen too large for it shows.
bool pictureReadable(int columns, int rows);

// The whole terminal area of `columns` x `rows` cells; what lies outside
// the picture is blank on black.
Frame mapGraphics(const DisplayMemory& memory, int columns, int rows);

}  // namespace platform::terminal
