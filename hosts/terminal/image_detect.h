#pragma once
// Which way of showing the graphics screen a terminal gets, from what it
// answered at start and the cell size it reports.
#include "hosts/terminal/terminal_answers.h"

namespace platform::terminal {

// The cell size from TIOCGWINSZ (ws_col, ws_row, ws_xpixel, ws_ypixel);
// unknown when the terminal leaves the pixel fields 0.
CellPixels cellFromWindow(int columns, int rows, int xPixels, int yPixels);

enum class ImageOutput { Blocks, Sixel, Kitty };

// Kitty images where the terminal said it shows them (the terminal scales
// them, and they are the smaller stream); else sixel, which needs the cell
// size to be sized; else block characters.
ImageOutput chooseImageOutput(const ImageAnswers& answers, CellPixels cell);

}  // namespace platform::terminal
