// The screen as text for selecting, copying and reading aloud.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp866.h"
#include "pc/graphics.h"
#include "pc/display_memory.h"
#include "hosts/web/screen_text.h"

namespace {

using platform::DisplayMemory;
using platform::Mode;
using platform::web::screenText;

std::u32string wide(const std::string& utf8) {
  std::u32string out;
  for (std::size_t at = 0; at < utf8.size();) out += platform::cp866::decodeUtf8(utf8, at).value_or(U'?');
  return out;
}

void write(DisplayMemory& m, int row, int column, const std::string& cp866) {
  for (std::size_t i = 0; i < cp866.size(); ++i)
    m.bytes[DisplayMemory::cellOffset(0, row, column + static_cast<int>(i))] = static_cast<std::uint8_t>(cp866[i]);
}

void drawText(DisplayMemory& m, int row, int column, const std::string& cp866, int colour = 3) {
  for (std::size_t i = 0; i < cp866.size(); ++i)
    platform::drawGlyph(m, row, column + static_cast<int>(i), static_cast<std::uint8_t>(cp866[i]), colour);
}

TEST(ScreenText, TheTextPageIsTwentyFiveRowsOfEightyCharacters) {
  DisplayMemory m;  // all zero bytes: blanks
  write(m, 3, 5, *platform::cp866::fromUtf8("Гемограмма"));
  write(m, 25, 1, std::string("\x18\x19", 2));  // the arrows of the hint line
  m.bytes[DisplayMemory::cellOffset(0, 25, 80)] = 0xFF;
  const auto rows = screenText(m, Mode::Text);
  for (const auto& row : rows) EXPECT_EQ(wide(row).size(), 80u);
  EXPECT_EQ(wide(rows[2]).substr(4, 10), U"Гемограмма");
  EXPECT_EQ(wide(rows[2]).substr(0, 4), U"    ");
  EXPECT_EQ(wide(rows[24]).substr(0, 2), U"↑↓");
  EXPECT_EQ(wide(rows[24]).back(), U'\u00A0');
  EXPECT_EQ(wide(rows[0]), std::u32string(80, U' '));
}

TEST(ScreenText, TheGraphicsScreenReadsAsItsCaptions) {
  DisplayMemory m;
  drawText(m, 17, 15, "Version 2.00");
  drawText(m, 15, 5, *platform::cp866::fromUtf8("Справочно-информационная система"));
  drawText(m, 5, 2, "Cocoa");
  drawText(m, 6, 2, *platform::cp866::fromUtf8("Сосна"));
  // A line drawn across a cell after its text: that cell no longer reads.
  for (int x = 24; x < 32; ++x) platform::setPixel(m, x, 45, 1);
  const auto rows = screenText(m, Mode::Graphics);
  for (const auto& row : rows) EXPECT_EQ(wide(row).size(), 40u);
  EXPECT_EQ(wide(rows[16]).substr(14, 12), U"Version 2.00");
  EXPECT_EQ(wide(rows[14]).substr(4, 32), U"Справочно-информационная система");
  // Letters that Latin and Cyrillic share go by the others of their row.
  EXPECT_EQ(wide(rows[4]).substr(1, 5), U"Cocoa");
  EXPECT_EQ(wide(rows[5]).substr(1, 5), U"Со на");
  EXPECT_EQ(wide(rows[0]), std::u32string(40, U' '));
}

}  // namespace
