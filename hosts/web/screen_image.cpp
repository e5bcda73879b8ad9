#include "hosts/web/screen_image.h"

#include "cp866_font16.h"
#include "pc/graphics.h"
#include "pc/display_memory.h"
#include "pc/palette.h"

namespace platform::web {
namespace {

void put(std::span<std::uint8_t> rgba, int x, int y, std::uint32_t rgb) {
  const std::size_t at = (static_cast<std::size_t>(y) * kImageWidth + static_cast<std::size_t>(x)) * 4;
  rgba[at] = static_cast<std::uint8_t>(rgb >> 16);
  rgba[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
  rgba[at + 2] = static_cast<std::uint8_t>(rgb);
  rgba[at + 3] = 255;
}

void drawText(const DisplayMemory& memory, bool blinkOn, std::span<std::uint8_t> rgba) {
  for (int row = 1; row <= DisplayMemory::kRows; ++row)
    for (int column = 1; column <= DisplayMemory::kColumns; ++column) {
      const std::uint8_t attribute = memory.attribute(row, column);
      // The top bit blinks the cell; the background has the other three.
      const std::uint32_t bg = pcColourRgb((attribute >> 4) & 7);
      const bool lit = blinkOn || !(attribute & 0x80);
      const std::uint32_t fg = lit ? pcColourRgb(attribute & 15) : bg;
      const auto& glyph = font8x16::kGlyphs[memory.character(row, column)];
      const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
      for (int y = 0; y < kCellHeight; ++y) {
        const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kCellWidth; ++x) put(rgba, x0 + x, y0 + y, bits & (0x80 >> x) ? fg : bg);
      }
    }
}

void drawGraphics(const DisplayMemory& memory, std::span<std::uint8_t> rgba) {
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) {
      const std::uint32_t rgb = pcColourRgb(cgaPcColour(getPixel(memory, x, y)));
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) put(rgba, 2 * x + dx, 2 * y + dy, rgb);
    }
}

}  // namespace

void drawScreen(const DisplayMemory& memory, Mode mode, bool blinkOn, std::span<std::uint8_t> rgba) {
  if (rgba.size() < kImageBytes) return;
  if (mode == Mode::Text)
    drawText(memory, blinkOn, rgba);
  else
    drawGraphics(memory, rgba);
}

bool anyBlinking(const DisplayMemory& memory, Mode mode) {
  if (mode != Mode::Text) return false;
  for (int row = 1; row <= DisplayMemory::kRows; ++row)
    for (int column = 1; column <= DisplayMemory::kColumns; ++column)
      if (memory.attribute(row, column) & 0x80) return true;
  return false;
}

}  // namespace platform::web
