#include "hosts/web/screen_image.h"

#include <array>
#include <cstring>

#include "cp866_font16.h"
#include "pc/graphics.h"
#include "pc/display_memory.h"
#include "pc/palette.h"

namespace platform::web {
namespace {

constexpr std::size_t kRowBytes = static_cast<std::size_t>(kImageWidth) * 4;

// A colour as one RGBA pixel, its four bytes as they lie in the image.
// Whole pixels are stored at once: the page's first frame is drawn before
// the browser has compiled this code for speed.
using Pixel = std::array<std::uint8_t, 4>;
Pixel pixelOf(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb), 255};
}
void put(std::uint8_t* at, const Pixel& pixel) { std::memcpy(at, pixel.data(), pixel.size()); }

void drawText(const DisplayMemory& memory, bool blinkOn, std::span<std::uint8_t> rgba) {
  for (int row = 1; row <= DisplayMemory::kRows; ++row)
    for (int column = 1; column <= DisplayMemory::kColumns; ++column) {
      const std::uint8_t attribute = memory.attribute(row, column);
      // The top bit blinks the cell; the background has the other three.
      const Pixel bg = pixelOf(pcColourRgb((attribute >> 4) & 7));
      const bool lit = blinkOn || !(attribute & 0x80);
      const Pixel fg = lit ? pixelOf(pcColourRgb(attribute & 15)) : bg;
      const auto& glyph = font8x16::kGlyphs[memory.character(row, column)];
      std::uint8_t* cell = rgba.data() + static_cast<std::size_t>((row - 1) * kCellHeight) * kRowBytes +
                           static_cast<std::size_t>((column - 1) * kCellWidth) * 4;
      for (int y = 0; y < kCellHeight; ++y, cell += kRowBytes) {
        const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kCellWidth; ++x) put(cell + 4 * x, bits & (0x80 >> x) ? fg : bg);
      }
    }
}

// Each pixel of the graphics screen as two by two of the image's.
void drawGraphics(const DisplayMemory& memory, std::span<std::uint8_t> rgba) {
  std::array<Pixel, 4> colours{};
  for (int c = 0; c < 4; ++c) colours[static_cast<std::size_t>(c)] = pixelOf(pcColourRgb(cgaPcColour(c)));
  std::array<std::uint8_t, kGraphicsWidth> line{};
  for (int y = 0; y < kGraphicsHeight; ++y) {
    getLine(memory, y, line.data());
    std::uint8_t* top = rgba.data() + static_cast<std::size_t>(2 * y) * kRowBytes;
    std::uint8_t* bottom = top + kRowBytes;
    for (std::size_t x = 0; x < line.size(); ++x) {
      const Pixel& pixel = colours[line[x] & 3];
      put(top + 8 * x, pixel);
      put(top + 8 * x + 4, pixel);
      put(bottom + 8 * x, pixel);
      put(bottom + 8 * x + 4, pixel);
    }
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
