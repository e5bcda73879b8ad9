// The terminal's cells built from display memory.
#include <gtest/gtest.h>

#include <string>

#include "app/host_texts.h"
#include "pc/cp866.h"
#include "hosts/terminal/frame.h"

namespace platform::terminal {
namespace {

DisplayMemory textWith(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  DisplayMemory m;
  for (int r = 1; r <= 25; ++r)
    for (int k = 1; k <= 80; ++k) {
      m.bytes[DisplayMemory::cellOffset(0, r, k)] = ' ';
      m.bytes[DisplayMemory::cellOffset(0, r, k) + 1] = 0x07;
    }
  m.bytes[DisplayMemory::cellOffset(0, row, column)] = character;
  m.bytes[DisplayMemory::cellOffset(0, row, column) + 1] = attribute;
  return m;
}

TEST(Frame, NoByteOfDisplayMemoryReachesTheTerminalAsAControlCode) {
  DisplayMemory m;
  for (std::size_t i = 0; i < 4000; i += 2) {
    m.bytes[i] = static_cast<std::uint8_t>((i / 2) % 256);
    m.bytes[i + 1] = 0x1F;
  }
  const Frame f = composeFrame(m, Mode::Text, 80, 25);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) {
      const char32_t g = f.at(x, y).glyph;
      EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << x << "," << y << " U+" << std::hex << static_cast<unsigned>(g);
    }
  EXPECT_EQ(f.at(27, 0).glyph, U'←');  // ESC shows as the PC's arrow
  EXPECT_EQ(f.at(24, 0).glyph, U'↑');
  EXPECT_EQ(f.at(0, 0).glyph, U' ');   // 0 is a blank
}

TEST(Frame, CellsTakeTheirColoursFromTheAttribute) {
  const Frame f = composeFrame(textWith(4, 19, 0x8F, 0x5F), Mode::Text, 80, 25);
  const Cell& c = f.at(18, 3);
  EXPECT_EQ(c.glyph, cp866::glyph(0x8F));
  EXPECT_EQ(c.foreground, 15);
  EXPECT_EQ(c.background, 5);
  EXPECT_FALSE(c.blink);
  // The attribute's top bit is the PC's blink, over the darker background.
  const Frame blinking = composeFrame(textWith(1, 1, 'x', 0x9E), Mode::Text, 80, 25);
  const Cell& b = blinking.at(0, 0);
  EXPECT_TRUE(b.blink);
  EXPECT_EQ(b.background, 1);
  EXPECT_EQ(b.foreground, 14);
}

TEST(Frame, TheScreenStandsCentredWithABlackBorder) {
  const struct {
    int columns, rows, left, top;
  } cases[] = {{80, 25, 0, 0}, {81, 26, 0, 0}, {100, 30, 10, 2}, {132, 43, 26, 9}};
  for (const auto& c : cases) {
    const Frame f = composeFrame(textWith(1, 1, 'A', 0x1E), Mode::Text, c.columns, c.rows);
    EXPECT_EQ(f.at(c.left, c.top).glyph, U'A') << c.columns << "x" << c.rows;
    EXPECT_EQ(f.at(c.left + 1, c.top).background, 0);
    if (c.left > 0) {
      EXPECT_EQ(f.at(c.left - 1, c.top).glyph, U' ');
      EXPECT_EQ(f.at(c.left - 1, c.top).background, 0);
    }
    EXPECT_EQ(f.at(c.left + 79, c.top + 24).glyph, U' ');
  }
}

// The text screen below 80 x 25, and a picture below the 40 x 15 it needs
// to write its text readably.
TEST(Frame, ATooSmallTerminalShowsOneLineSayingWhatItNeeds) {
  const struct {
    int columns, rows;
    Mode mode;
  } cases[] = {{60, 20, Mode::Text}, {79, 25, Mode::Text},     {80, 24, Mode::Text},
               {30, 3, Mode::Text},  {39, 15, Mode::Graphics}, {70, 14, Mode::Graphics}};
  DisplayMemory lit;
  lit.bytes.fill(0xFF);  // every pixel white
  for (const auto& c : cases) {
    const std::u32string notice = runa::tooSmallNotice(c.columns, c.rows);
    const Frame f = c.mode == Mode::Text ? composeFrame(textWith(1, 1, 'A', 0x1E), Mode::Text, c.columns, c.rows, notice)
                                         : composeFrame(lit, Mode::Graphics, c.columns, c.rows, notice);
    int rowsUsed = 0;
    std::u32string shown;
    for (int y = 0; y < f.rows(); ++y) {
      std::u32string row;
      for (int x = 0; x < f.columns(); ++x) row += f.at(x, y).glyph;
      if (row.find_first_not_of(U' ') != std::u32string::npos) {
        ++rowsUsed;
        shown = row;
      }
    }
    EXPECT_EQ(rowsUsed, 1) << c.columns << "x" << c.rows;
    if (static_cast<int>(notice.size()) <= c.columns) {
      EXPECT_NE(shown.find(notice), std::u32string::npos);
      EXPECT_NE(notice.find(U"80x25"), std::u32string::npos);
      const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
      EXPECT_NE(notice.find(std::u32string(size.begin(), size.end())), std::u32string::npos);
    }
  }
}

}  // namespace
}  // namespace platform::terminal
