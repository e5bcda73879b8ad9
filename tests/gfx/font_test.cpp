// The 8 x 8 CP866 font generated from the console font at build time.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>

#include "pc/cp866.h"
#include "pc/graphics.h"

namespace {

using platform::glyphRows;

std::uint64_t bits(std::uint8_t code) {
  std::uint64_t b = 0;
  for (const auto row : glyphRows(code)) b = b << 8 | row;
  return b;
}

TEST(Font, BlanksAreEmptyAndEveryOtherPrintableCharacterHasPixels) {
  for (const int code : {0, 32, 255}) EXPECT_EQ(bits(static_cast<std::uint8_t>(code)), 0u) << code;
  for (int code = 1; code < 255; ++code) {
    if (code != 32) {
      EXPECT_NE(bits(static_cast<std::uint8_t>(code)), 0u) << code;
    }
  }
}

TEST(Font, TheBlockCharactersCoverTheirPartOfTheCell) {
  const std::map<int, std::array<std::uint8_t, 8>> blocks = {
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // █
      {223, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},              // ▀
      {220, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},              // ▄
      {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // ▌
      {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // ▐
  };
  for (const auto& [code, rows] : blocks) EXPECT_EQ(glyphRows(static_cast<std::uint8_t>(code)), rows) << code;
}

TEST(Font, LinesOfTheBoxDrawingCharactersRunThrough) {
  // ─ is one full row, │ the same column on every row; ┌ joins the two.
  int fullRows = 0;
  for (const auto row : glyphRows(196)) fullRows += row == 0xFF;
  EXPECT_EQ(fullRows, 1);
  const auto& vertical = glyphRows(179);
  for (const auto row : vertical) EXPECT_EQ(row, vertical[0]);
  EXPECT_NE(vertical[0], 0);
  EXPECT_EQ(glyphRows(218)[7] & vertical[0], vertical[0]);
}

TEST(Font, CyrillicLettersHaveGlyphsOfTheirOwn) {
  // Every Cyrillic letter of the code page is drawn distinctly from every
  // other one, and the letters without a Latin twin unlike any Latin one.
  std::map<std::uint64_t, int> seen;
  for (int code = 128; code <= 241; ++code) {
    if (code >= 176 && code <= 223) continue;
    const auto [it, fresh] = seen.emplace(bits(static_cast<std::uint8_t>(code)), code);
    EXPECT_TRUE(fresh) << code << " looks like " << it->second;
  }
  EXPECT_NE(bits(0x86), bits('X'));  // Ж
  EXPECT_NE(bits(0x9F), bits('R'));  // Я
}

TEST(Font, NoLetterIsDrawnAsAPieceOfABox) {
  // Some console fonts draw Г, П and Ф with the glyphs of ┤, ╨ and ╥.
  for (int letter = 128; letter <= 241; ++letter) {
    if (letter >= 176 && letter <= 223) continue;
    for (int box = 176; box <= 223; ++box)
      EXPECT_NE(bits(static_cast<std::uint8_t>(letter)), bits(static_cast<std::uint8_t>(box)))
          << letter << " is drawn as " << box;
  }
  // Г: a bar on top and a stem down the left.
  const auto& ge = glyphRows(0x83);
  EXPECT_EQ(std::popcount(static_cast<unsigned>(ge[0])), 7);
  for (int row = 1; row < 7; ++row) EXPECT_EQ(ge[row], ge[1]) << row;
}

TEST(Font, DoubleBoxLinesAreDouble) {
  int lit = 0;
  for (const auto row : glyphRows(205)) lit += row == 0xFF;  // ═
  EXPECT_EQ(lit, 2);
}

TEST(Font, TheControlCodesShowThePcsPictures) {
  // ↑ and ↓ of the hint line, and ☺ at 1.
  EXPECT_NE(bits(24), bits(25));
  const auto& up = glyphRows(24);
  const auto& down = glyphRows(25);
  int upTop = 0, downTop = 0;
  for (int r = 0; r < 3; ++r) {
    upTop += std::popcount(up[static_cast<std::size_t>(r)]);
    downTop += std::popcount(down[static_cast<std::size_t>(r)]);
  }
  EXPECT_GT(upTop, downTop);  // the head of ↑ is at its top
  EXPECT_NE(bits(1), bits(2));
}

}  // namespace
