// The terminal's picture of the graphics screen: size and place, lines
// that stay visible, colours, and text shown as characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/procedures.h"
#include "app/state.h"
#include "app/text.h"
#include "gfx/graphics_ops.h"
#include "tests/gfx/pictures.h"
#include "pc/cp866.h"
#include "pc/graphics.h"
#include "pc/palette.h"
#include "hosts/terminal/block_mapper.h"

namespace {

using namespace runa;
using platform::terminal::Cell;
using platform::terminal::Frame;
using platform::terminal::mapGraphics;

struct Area {
  int left, top, columns, rows;
  bool operator==(const Area&) const = default;
};

// The sub-cells (8 x 8 to a cell) that a cell shows in a lit colour.
std::uint64_t litParts(const Cell& cell) {
  const auto shape = gfxtest::blockShape(cell.glyph);
  EXPECT_TRUE(shape.has_value()) << "not a block: U+" << std::hex << static_cast<unsigned>(cell.glyph);
  if (!shape) return 0;
  return (cell.foreground != 0 ? *shape : 0) | (cell.background != 0 ? ~*shape : 0);
}

Area litArea(const Frame& f) {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  for (int r = 0; r < f.rows(); ++r)
    for (int c = 0; c < f.columns(); ++c)
      if (litParts(f.at(c, r)) != 0) {
        x0 = std::min(x0, c);
        y0 = std::min(y0, r);
        x1 = std::max(x1, c);
        y1 = std::max(y1, r);
      }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

class Mapper : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    screengraphics();
  }
  static void light(int x, int y, int colour = 3) { platform::setPixel(pc.memory, x, y, colour); }
  // Where the centre of pixel (x, y) falls: the cell, and the sub-cell bit.
  struct Place {
    int column, row;
    std::uint64_t bit;
  };
  static Place placeOf(const platform::terminal::PictureArea& a, int x, int y) {
    const double cx = (x + 0.5) * a.columns / 320.0, cy = (y + 0.5) * a.rows / 200.0;
    const int c = static_cast<int>(cx), r = static_cast<int>(cy);
    const int sx = static_cast<int>((cx - c) * 8), sy = static_cast<int>((cy - r) * 8);
    return {a.left + c, a.top + r, 1ull << (8 * sy + sx)};
  }
  // With quadrants only, a lit sub-cell means its whole quadrant.
  static std::uint64_t quadrantOf(std::uint64_t bit) {
    const int at = std::countr_zero(bit), sy = at / 8 / 4, sx = at % 8 / 4;
    std::uint64_t q = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) q |= 1ull << (8 * (4 * sy + y) + 4 * sx + x);
    return q;
  }
  platform::HeadlessHost host;
};

TEST_F(Mapper, ThePictureIsAsLargeAsFitsAt4To3AndCentred) {
  struct Case {
    int columns, rows;
    Area area;
  };
  const Case cases[] = {{80, 25, {6, 0, 67, 25}},  {240, 75, {20, 0, 200, 75}}, {80, 50, {0, 10, 80, 30}},
                        {100, 30, {10, 0, 80, 30}}, {160, 50, {13, 0, 133, 50}}, {40, 40, {0, 12, 40, 15}},
                        {81, 26, {6, 0, 69, 26}}};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) light(x, y);
  for (const auto& c : cases) {
    const Frame f = mapGraphics(pc.memory, c.columns, c.rows);
    ASSERT_EQ(f.cells().size(), static_cast<std::size_t>(c.columns * c.rows));
    const Area a = litArea(f);
    EXPECT_EQ(a, c.area) << c.columns << "x" << c.rows;
    // Width : height = 4 : 3 with cells twice as high as wide.
    EXPECT_LE(std::abs(a.columns - a.rows * 8.0 / 3.0), 0.5) << c.columns << "x" << c.rows;
    EXPECT_TRUE(a.columns == c.columns || a.rows == c.rows);
    EXPECT_LE(std::abs((c.columns - a.left - a.columns) - a.left), 1);
    EXPECT_LE(std::abs((c.rows - a.top - a.rows) - a.top), 1);
    // The whole picture is lit, in white.
    for (int r = a.top; r < a.top + a.rows; ++r)
      for (int k = a.left; k < a.left + a.columns; ++k) {
        ASSERT_EQ(f.at(k, r), (Cell{U'█', 15, 0})) << k << "," << r;
      }
    const auto area = platform::terminal::pictureArea(c.columns, c.rows);
    EXPECT_EQ((Area{area.left, area.top, area.columns, area.rows}), c.area);
  }
}

TEST_F(Mapper, AnEmptyScreenAndAnEmptyTerminalShowNothing) {
  const Frame f = mapGraphics(pc.memory, 80, 25);
  for (const auto& cell : f.cells()) EXPECT_EQ(cell, (Cell{U' ', 0, 0}));
  EXPECT_TRUE(mapGraphics(pc.memory, 0, 0).cells().empty());
  light(100, 100);
  EXPECT_EQ(mapGraphics(pc.memory, 3, 1).cells().size(), 3u);  // too small for a picture
}

TEST_F(Mapper, AOnePixelLineNeverVanishesAt80By25) {
  const auto area = platform::terminal::pictureArea(80, 25);
  ASSERT_FALSE(area.eighths);
  for (int y = 0; y < 200; ++y) {
    screengraphics();
    drawline(0, static_cast<float>(y), 319, static_cast<float>(y), 2);
    const Frame f = mapGraphics(pc.memory, 80, 25);
    for (int x = 0; x < 320; ++x) {
      const auto p = placeOf(area, x, y);
      ASSERT_EQ(litParts(f.at(p.column, p.row)) & quadrantOf(p.bit), quadrantOf(p.bit)) << "row " << y << " x " << x;
      ASSERT_EQ(f.at(p.column, p.row).foreground, 13);
    }
    for (int r = 0; r < 25; ++r) {
      if (r == y / 8) continue;
      for (int c = 0; c < 80; ++c) ASSERT_EQ(litParts(f.at(c, r)), 0u) << "row " << y;
    }
  }
  for (int x = 0; x < 320; ++x) {
    screengraphics();
    drawline(static_cast<float>(x), 0, static_cast<float>(x), 199, 1);
    const Frame f = mapGraphics(pc.memory, 80, 25);
    for (int y = 0; y < 200; ++y) {
      const auto p = placeOf(area, x, y);
      ASSERT_EQ(litParts(f.at(p.column, p.row)) & quadrantOf(p.bit), quadrantOf(p.bit)) << "column " << x;
    }
  }
}

TEST_F(Mapper, ALonePixelLightsThePartOfTheCellItsCentreFallsIn) {
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{240, 75}, std::pair{131, 43}}) {
    const auto area = platform::terminal::pictureArea(columns, rows);
    for (int y = 1; y < 200; y += 13)
      for (int x = 2; x < 320; x += 17) {
        screengraphics();
        light(x, y, 1 + (x + y) % 3);
        const Frame f = mapGraphics(pc.memory, columns, rows);
        const auto p = placeOf(area, x, y);
        const auto& cell = f.at(p.column, p.row);
        const std::uint64_t want = area.eighths ? p.bit : quadrantOf(p.bit);
        ASSERT_EQ(litParts(cell) & want, want) << columns << "x" << rows << " pixel " << x << "," << y;
        // Shown in its own colour, as the character or as its ground.
        ASSERT_EQ(cell.foreground != 0 ? cell.foreground : cell.background, platform::cgaPcColour(1 + (x + y) % 3))
            << columns << "x" << rows << " pixel " << x << "," << y;
        // Nothing lights up beyond the cells that the pixel covers.
        const int c0 = area.left + x * area.columns / 320, c1 = area.left + ((x + 1) * area.columns - 1) / 320;
        const int r0 = area.top + y * area.rows / 200, r1 = area.top + ((y + 1) * area.rows - 1) / 200;
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < columns; ++c) {
            const auto& other = f.at(c, r);
            if (c >= c0 && c <= c1 && r >= r0 && r <= r1) continue;
            ASSERT_EQ(other, (Cell{U' ', 0, 0})) << columns << "x" << rows << " pixel " << x << "," << y;
          }
      }
  }
}

// Pixels at the ends of a line and in the corners, alone or together on
// one line, each show, whatever else is lit in the rows of cells they
// share.
TEST_F(Mapper, PixelsAtTheEdgesOfTheScreenShow) {
  const std::vector<std::vector<std::pair<int, int>>> cases = {
      {{0, 0}}, {{319, 0}}, {{0, 199}}, {{319, 199}}, {{0, 100}, {319, 100}}, {{0, 7}, {319, 0}},
      {{160, 96}, {0, 99}, {319, 103}}, {{1, 1}, {318, 198}}};
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{240, 75}}) {
    const auto area = platform::terminal::pictureArea(columns, rows);
    for (const auto& pixels : cases) {
      screengraphics();
      for (const auto& [x, y] : pixels) light(x, y, 2);
      const Frame f = mapGraphics(pc.memory, columns, rows);
      for (const auto& [x, y] : pixels) {
        const auto p = placeOf(area, x, y);
        const std::uint64_t want = area.eighths ? p.bit : quadrantOf(p.bit);
        ASSERT_EQ(litParts(f.at(p.column, p.row)) & want, want) << columns << "x" << rows << " pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(Mapper, FinerBlocksShowAThinLineThinInALargerTerminal) {
  const auto area = platform::terminal::pictureArea(240, 75);
  ASSERT_TRUE(area.eighths);
  for (const int y : {0, 1, 2, 100, 167, 190, 199}) {
    screengraphics();
    drawline(0, static_cast<float>(y), 319, static_cast<float>(y), 1);
    const Frame f = mapGraphics(pc.memory, 240, 75);
    for (int x = 0; x < 320; x += 3) {
      const auto p = placeOf(area, x, y);
      const auto parts = litParts(f.at(p.column, p.row));
      ASSERT_EQ(parts & p.bit, p.bit) << y << " " << x;
      ASSERT_LE(std::popcount(parts), 40) << "a one-pixel line no thicker than its pixel " << y << " " << x;
    }
  }
}

TEST_F(Mapper, EachCellTakesTheColoursOfItsPixels) {
  // Left half cyan, right half magenta, a white bar across.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) light(x, y, y >= 96 && y < 104 ? 3 : x < 160 ? 1 : 2);
  const Frame f = mapGraphics(pc.memory, 80, 25);
  const auto a = platform::terminal::pictureArea(80, 25);
  EXPECT_EQ(f.at(a.left, 0), (Cell{U'█', 11, 0}));
  EXPECT_EQ(f.at(a.left + a.columns - 1, 24), (Cell{U'█', 13, 0}));
  EXPECT_EQ(f.at(a.left + 5, 12), (Cell{U'█', 15, 0}));
  // The cell that straddles x = 160 shows both halves in their colours.
  const int middle = static_cast<int>(160.0 * a.columns / 320);
  const auto& both = f.at(a.left + middle, 0);
  EXPECT_TRUE((both.foreground == 11 && both.background == 13) || (both.foreground == 13 && both.background == 11))
      << int{both.foreground} << "/" << int{both.background};
}

TEST_F(Mapper, TextOnTheScreenComesOutAsItsCharacters) {
  drawtext(15, 5, dos("Справочно-информационная система"));
  drawtext(17, 15, dos("Version 2.00"));
  drawtext(3, 2, dos("Ёё №5"));
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{240, 75}, std::pair{100, 40}}) {
    const Frame f = mapGraphics(pc.memory, columns, rows);
    const auto a = platform::terminal::pictureArea(columns, rows);
    const auto rowOf = [&](int textRow) { return a.top + static_cast<int>((textRow - 0.5) * 8 * a.rows / 200); };
    for (const auto& [textRow, text] : {std::pair{15, std::string("Справочно-информационная система")},
                                        std::pair{17, std::string("Version 2.00")}, std::pair{3, std::string("Ёё №5")}}) {
      const std::string line = gfxtest::rowText(f, rowOf(textRow));
      EXPECT_NE(line.find(text), std::string::npos) << columns << "x" << rows << ": " << line;
    }
    // White on black.
    for (int c = 0; c < columns; ++c) {
      const auto& cell = f.at(c, rowOf(15));
      if (cell.glyph != U' ') {
        EXPECT_EQ(cell, (Cell{cell.glyph, 15, 0}));
      }
    }
  }
}

TEST_F(Mapper, TheTitleLettersStandInTheirDiscs) {
  loadtables();
  host.keyOnWait(platform::charKey(' '));
  intro();
  const auto& m = gfxtest::lastKeyWait(host).memory;
  const Frame f = mapGraphics(m, 80, 25);
  const auto a = platform::terminal::pictureArea(80, 25);
  int found = 0;
  for (int c = a.left; c < a.left + a.columns; ++c) {
    const auto& cell = f.at(c, 12);
    if (gfxtest::blockShape(cell.glyph)) continue;
    ASSERT_LT(found, 4);
    EXPECT_EQ(cell, (Cell{static_cast<char32_t>("RUNA"[found]), 15, 0}))
        << "U+" << std::hex << static_cast<unsigned>(cell.glyph) << " at " << std::dec << c;
    // The letter's black cell is wider than one terminal column: the disc
    // shows within two columns on either side.
    EXPECT_TRUE(f.at(c - 1, 12).foreground == 11 || f.at(c - 2, 12).foreground == 11) << c;
    EXPECT_TRUE(f.at(c + 1, 12).foreground == 11 || f.at(c + 2, 12).foreground == 11) << c;
    EXPECT_EQ(f.at(c, 11).foreground, 11) << c;  // above
    EXPECT_EQ(f.at(c, 13).foreground, 11) << c;  // below
    ++found;
  }
  EXPECT_EQ(found, 4);
  EXPECT_NE(gfxtest::rowText(f, 22).find("Для начала работы нажмите клавишу"), std::string::npos);
}

// The characters of a row that are no block (blanks kept, for the gaps
// between words).
std::string lettersOf(const Frame& f, int row) {
  std::string out;
  for (int c = 0; c < f.columns(); ++c) {
    const char32_t glyph = f.at(c, row).glyph;
    if (glyph == U' ' || !gfxtest::blockShape(glyph)) platform::cp866::appendUtf8(out, glyph);
  }
  return out;
}

// The opening picture complete, at every size that shows it: the four
// letters in order on one row, each caption whole on a row of its own,
// all as characters, however few or many rows the picture has (with
// fewer than 25, some text rows have no cell's middle in them at all).
TEST_F(Mapper, TheOpeningPicturesTextIsReadableAtEverySizeItIsShown) {
  loadtables();
  host.keyOnWait(platform::charKey(' '));
  intro();
  const auto& m = gfxtest::lastKeyWait(host).memory;
  const std::string captions[] = {"Лабораторные показатели", "Справочно-информационная система", "Version 2.00",
                                  "Для начала работы нажмите клавишу"};
  std::vector<std::pair<int, int>> sizes;
  for (int rows = 15; rows <= 80; ++rows) {
    const int tight = (rows * 8 + 1) / 3;
    for (const int columns : {tight, tight + 1, tight + 7, 2 * tight}) sizes.emplace_back(columns, rows);
  }
  for (int columns = 40; columns <= 130; ++columns) sizes.emplace_back(columns, 60);
  for (const auto& [columns, rows] : sizes) {
    ASSERT_TRUE(platform::terminal::pictureReadable(columns, rows)) << columns << "x" << rows;
    const Frame f = mapGraphics(m, columns, rows);
    std::vector<int> rowOf;
    for (const auto& caption : captions) {
      int found = -1;
      for (int r = 0; r < rows && found < 0; ++r)
        if (lettersOf(f, r).find(caption) != std::string::npos) found = r;
      EXPECT_GE(found, 0) << caption << " at " << columns << "x" << rows;
      rowOf.push_back(found);
    }
    int letters = 0;
    for (int r = 0; r < rows; ++r) {
      std::string shown = lettersOf(f, r);
      std::erase(shown, ' ');
      if (shown == "RUNA") ++letters;
    }
    EXPECT_EQ(letters, 1) << "R U N A at " << columns << "x" << rows;
    // Top to bottom as the PC wrote them: row 5, 15, 17, 23.
    EXPECT_TRUE(std::is_sorted(rowOf.begin(), rowOf.end())) << columns << "x" << rows;
  }
}

TEST_F(Mapper, APictureNeedsACellForEachTextColumn) {
  struct Case {
    int columns, rows;
    bool readable;
  };
  for (const Case& c : {Case{40, 15, true}, Case{39, 15, false}, Case{40, 14, false}, Case{200, 14, false},
                        Case{39, 200, false}, Case{60, 20, true}, Case{1000, 500, true}, Case{0, 0, false}})
    EXPECT_EQ(platform::terminal::pictureReadable(c.columns, c.rows), c.readable) << c.columns << "x" << c.rows;
}

TEST_F(Mapper, CellsThatOnlyLookLikeGlyphsStayBlocks) {
  // A broken glyph: one more pixel of its colour.
  drawtext(13, 14, "R");
  ASSERT_EQ(platform::glyphRows('R')[7], 0);
  light(107, 103);
  // A line along the bottom row of its cells, which is just how '_' looks,
  // and a lone point where a '.' would be: no letters around them.
  drawline(10, 167, 300, 167, 2);
  const Frame f = mapGraphics(pc.memory, 80, 25);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) ASSERT_TRUE(gfxtest::blockShape(f.at(c, r).glyph).has_value()) << c << "," << r;
  const auto a = platform::terminal::pictureArea(80, 25);
  for (int x = 10; x <= 300; ++x) {
    const auto p = placeOf(a, x, 167);
    ASSERT_NE(litParts(f.at(p.column, p.row)) & p.bit, 0u) << x;
  }
}

}  // namespace
