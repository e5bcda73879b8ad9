#pragma once
// How large an image of the graphics screen is and where it stands: as
// large as the terminal allows at the PC's 4:3 shape, centred, never in the
// last row (an image that reaches it makes the terminal scroll).
#include "hosts/terminal/terminal_answers.h"
#include "hosts/terminal/image_frame.h"

namespace platform::terminal {

// A sixel image is sent at its pixel size. Its height keeps whole bands of
// six pixels inside the rows it may use, and it is never smaller than the
// frame (each pixel of the frame keeps at least one pixel of its own, so a
// one-pixel line never vanishes); where that does not fit, fits() is false.
ImagePlacement placeSixel(int columns, int rows, CellPixels cell);

// The largest sixel image a terminal takes whole. xterm cuts off whatever
// lies beyond its maxGraphicSize, 1000 x 1000 unless the user changed it,
// and does not say so when asked; the host keeps every sixel image inside.
struct SixelLimit {
  int width = 0, height = 0;  // 0: no limit
};
inline constexpr SixelLimit kSixelLimit{1000, 1000};
ImagePlacement placeSixel(int columns, int rows, CellPixels cell, SixelLimit limit);

// A kitty image is scaled by the terminal to whole cells, chosen to be 4:3
// in pixels, and never smaller than the frame. Without a known cell size a
// cell is taken as twice as tall as wide, as most terminal fonts are, and
// the image needs as many cells as the block characters do. width and
// height are those of the cells.
ImagePlacement placeKitty(int columns, int rows, CellPixels cell);

}  // namespace platform::terminal
