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

// Each pixel of the graphics screen as two by two of the image's: the two
// side by side stored at once, the line under them copied whole. The
// opening picture's first frame is drawn so, in code not yet compiled for
// speed: a store per image pixel took it twice as long.
void drawGraphics(const DisplayMemory& memory, std::span<std::uint8_t> rgba) {
  using Pair = std::array<std::uint8_t, 8>;
  std::array<Pair, 4> pairs{};
  for (std::size_t c = 0; c < pairs.size(); ++c) {
    const Pixel pixel = pixelOf(pcColourRgb(cgaPcColour(static_cast<int>(c))));
    std::memcpy(pairs[c].data(), pixel.data(), pixel.size());
    std::memcpy(pairs[c].data() + pixel.size(), pixel.data(), pixel.size());
  }
  std::array<std::uint8_t, kGraphicsWidth> line{};
  for (int y = 0; y < kGraphicsHeight; ++y) {
    getLine(memory, y, line.data());
    std::uint8_t* top = rgba.data() + static_cast<std::size_t>(2 * y) * kRowBytes;
    for (std::size_t x = 0; x < line.size(); ++x) std::memcpy(top + 8 * x, pairs[line[x] & 3].data(), sizeof(Pair));
    std::memcpy(top + kRowBytes, top, kRowBytes);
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
