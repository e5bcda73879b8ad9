#include "hosts/terminal/image_layout.h"

#include <algorithm>

#include "pc/graphics.h"

namespace platform::terminal {
namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

ImagePlacement placeSixel(int columns, int rows, CellPixels cell) { return placeSixel(columns, rows, cell, {}); }

ImagePlacement placeSixel(int columns, int rows, CellPixels cell, SixelLimit limit) {
  const int usable = rows - 1;
  if (!cell.known() || columns <= 0 || usable <= 0) return {};
  int areaWidth = columns * cell.width;
  int areaHeight = usable * cell.height;
  if (limit.width > 0) areaWidth = std::min(areaWidth, limit.width);
  if (limit.height > 0) areaHeight = std::min(areaHeight, limit.height);
  const int height = std::min(areaHeight - areaHeight % 6, areaWidth * 3 / 4);
  const int width = (height * 4 + 1) / 3;
  if (height < kFrameWidth * 3 / 4 || width > areaWidth) return {};
  ImagePlacement p;
  p.width = width;
  p.height = height;
  p.columns = ceilDiv(width, cell.width);
  p.rows = ceilDiv(ceilDiv(height, 6) * 6, cell.height);
  p.column = (columns - p.columns) / 2;
  p.row = (usable - p.rows) / 2;
  return p;
}

ImagePlacement placeKitty(int columns, int rows, CellPixels cell) {
  const int usable = rows - 1;
  if (columns <= 0 || usable <= 0) return {};
  const bool known = cell.known();
  if (!known) cell = {1, 2};
  ImagePlacement p;
  // The most rows whose 4:3 width, rounded to whole cells, still fits.
  for (int r = usable; r >= 1; --r) {
    const int c = (r * cell.height * 8 + 3 * cell.width) / (6 * cell.width);
    if (c >= 1 && c <= columns) {
      p.rows = r;
      p.columns = c;
      break;
    }
  }
  if (!p.fits()) return {};
  p.width = p.columns * cell.width;
  p.height = p.rows * cell.height;
  // Smaller than the frame, the terminal would scale the captions' 8 x 8
  // glyphs below their pixels; with no cell size known, at least a cell
  // for each text column of the graphics screen, as the block characters.
  if (known ? p.width < kFrameWidth : p.columns < kGraphicsTextColumns) return {};
  p.column = (columns - p.columns) / 2;
  p.row = (usable - p.rows) / 2;
  return p;
}

}  // namespace platform::terminal
