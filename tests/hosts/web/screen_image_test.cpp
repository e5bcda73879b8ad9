// The screen drawn as a VGA monitor shows it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "pc/graphics.h"
#include "pc/display_memory.h"
#include "hosts/web/screen_image.h"

namespace {

using platform::DisplayMemory;
using platform::Mode;
using platform::web::drawScreen;
using platform::web::kImageBytes;

// The PC's sixteen colours as the adapter sends them to the monitor.
constexpr std::array<std::uint32_t, 16> kPc = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Image {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(kImageBytes, 0x42);
  std::uint32_t at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4;
    EXPECT_EQ(rgba[i + 3], 255) << x << "," << y;
    return static_cast<std::uint32_t>(rgba[i]) << 16 | static_cast<std::uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2];
  }
};

Image drawn(const DisplayMemory& m, Mode mode, bool blinkOn = true) {
  Image image;
  drawScreen(m, mode, blinkOn, image.rgba);
  return image;
}

DisplayMemory textWith(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  DisplayMemory m;
  for (int r = 1; r <= 25; ++r)
    for (int k = 1; k <= 80; ++k) {
      m.bytes[DisplayMemory::cellOffset(0, r, k)] = ' ';
      m.bytes[DisplayMemory::cellOffset(0, r, k) + 1] = 0x07;
    }
  m.bytes[DisplayMemory::cellOffset(0, row, column)] = code;
  m.bytes[DisplayMemory::cellOffset(0, row, column) + 1] = attribute;
  return m;
}

// The cell's 16 rows as the bits of its lit pixels, read back from the image.
std::array<std::uint8_t, 16> litRows(const Image& image, int row, int column, std::uint32_t fg) {
  std::array<std::uint8_t, 16> rows{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      if (image.at((column - 1) * 8 + x, (row - 1) * 16 + y) == fg) rows[static_cast<std::size_t>(y)] |= 0x80 >> x;
  return rows;
}

TEST(ScreenImage, TextCellsAreEightBySixteenInTheirAttributeColours) {
  // The full block, the double horizontal line and the blank, at both ends
  // of the screen, yellow on blue.
  const Image block = drawn(textWith(25, 80, 219, 0x1E), Mode::Text);
  std::array<std::uint8_t, 16> full{};
  full.fill(0xFF);
  EXPECT_EQ(litRows(block, 25, 80, kPc[14]), full);
  EXPECT_EQ(block.at(631, 399), kPc[0]) << "the cell before it is a blank on black";

  const Image line = drawn(textWith(1, 1, 205, 0x1E), Mode::Text);
  const auto rows = litRows(line, 1, 1, kPc[14]);
  int full_rows = 0, empty_rows = 0;
  for (const auto r : rows) {
    full_rows += r == 0xFF;
    empty_rows += r == 0;
  }
  EXPECT_EQ(full_rows, 2) << "═ is two lines across the cell";
  EXPECT_EQ(empty_rows, 14);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const auto c = line.at(x, y);
      EXPECT_TRUE(c == kPc[14] || c == kPc[1]) << x << "," << y;
    }

  const Image blank = drawn(textWith(12, 40, ' ', 0x4F), Mode::Text);
  for (int y = 11 * 16; y < 12 * 16; ++y)
    for (int x = 39 * 8; x < 40 * 8; ++x) EXPECT_EQ(blank.at(x, y), kPc[4]);
}

TEST(ScreenImage, EveryLetterHasPixelsAndTheLettersDiffer) {
  DisplayMemory m = textWith(1, 1, 0, 0x07);
  for (int code = 0; code < 256; ++code) {
    const int row = 1 + code / 80, column = 1 + code % 80;
    m.bytes[DisplayMemory::cellOffset(0, row, column)] = static_cast<std::uint8_t>(code);
    m.bytes[DisplayMemory::cellOffset(0, row, column) + 1] = 0x0F;
  }
  const Image image = drawn(m, Mode::Text);
  using Rows = std::array<std::uint8_t, 16>;
  const auto rowsOf = [&](int code) { return litRows(image, 1 + code / 80, 1 + code % 80, kPc[15]); };
  // А (128) and Б (129), а (160) and р (224): each its own glyph, and none blank.
  for (const int code : {65, 128, 129, 160, 224, 252}) EXPECT_NE(rowsOf(code), Rows{}) << code;
  EXPECT_NE(rowsOf(128), rowsOf(129));
  EXPECT_NE(rowsOf(160), rowsOf(224));
  // Cyrillic А is drawn as Latin A, as on the PC.
  EXPECT_EQ(rowsOf(128), rowsOf('A'));
  EXPECT_EQ(rowsOf(0), Rows{});
}

TEST(ScreenImage, TheTopBitBlinksTheGlyphOverTheDarkBackground) {
  // 0x9E: blinking yellow on blue (the background keeps three bits).
  const DisplayMemory m = textWith(3, 3, 219, 0x9E);
  const Image on = drawn(m, Mode::Text, true), off = drawn(m, Mode::Text, false);
  for (int y = 32; y < 48; ++y)
    for (int x = 16; x < 24; ++x) {
      EXPECT_EQ(on.at(x, y), kPc[14]);
      EXPECT_EQ(off.at(x, y), kPc[1]);
    }
  // A cell that does not blink keeps its glyph in the dark half.
  const Image steady = drawn(textWith(3, 3, 219, 0x1E), Mode::Text, false);
  EXPECT_EQ(steady.at(16, 32), kPc[14]);
  EXPECT_TRUE(platform::web::anyBlinking(m, Mode::Text));
  EXPECT_FALSE(platform::web::anyBlinking(textWith(3, 3, 219, 0x1E), Mode::Text));
  // Graphics bytes are pixels, whatever their top bit.
  DisplayMemory g;
  g.bytes.fill(0xFF);
  EXPECT_FALSE(platform::web::anyBlinking(g, Mode::Graphics));
}

TEST(ScreenImage, GraphicsPixelsAreDoubledInTheDefaultPalette) {
  DisplayMemory m;
  platform::setPixel(m, 0, 0, 1);
  platform::setPixel(m, 319, 199, 2);
  platform::setPixel(m, 160, 101, 3);
  const Image image = drawn(m, Mode::Graphics);
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(image.at(d % 2, d / 2), kPc[11]);             // cyan
    EXPECT_EQ(image.at(638 + d % 2, 398 + d / 2), kPc[13]);  // magenta
    EXPECT_EQ(image.at(320 + d % 2, 202 + d / 2), kPc[15]);  // white
  }
  EXPECT_EQ(image.at(2, 0), kPc[0]);
  EXPECT_EQ(image.at(0, 2), kPc[0]);
  EXPECT_EQ(image.at(320, 201), kPc[0]);
}

// Every image pixel, against the graphics pixel it doubles: a pattern in
// which each line and each pair of neighbours differ.
TEST(ScreenImage, EveryGraphicsPixelIsTwoByTwoOfItsColour) {
  DisplayMemory m;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) platform::setPixel(m, x, y, (x * 7 + y * 3 + x / 5) & 3);
  const Image image = drawn(m, Mode::Graphics);
  constexpr std::array<std::uint32_t, 4> kCga = {kPc[0], kPc[11], kPc[13], kPc[15]};
  int wrong = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      if (image.at(x, y) != kCga[static_cast<std::size_t>(platform::getPixel(m, x / 2, y / 2))]) ++wrong;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
