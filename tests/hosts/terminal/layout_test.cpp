#include <gtest/gtest.h>

#include <cmath>

#include "hosts/terminal/image_layout.h"

namespace {

using platform::terminal::CellPixels;
using platform::terminal::ImagePlacement;

struct Window {
  int columns, rows;
  CellPixels cell;
};

const Window kWindows[] = {
    {80, 24, {10, 20}},  {80, 25, {8, 16}},   {132, 43, {9, 18}}, {200, 60, {7, 15}},
    {40, 60, {12, 24}},  {300, 30, {10, 20}}, {81, 26, {11, 23}}, {120, 40, {16, 32}},
};

void expectInside(const ImagePlacement& p, const Window& t, const char* what) {
  EXPECT_GE(p.column, 0) << what;
  EXPECT_GE(p.row, 0) << what;
  EXPECT_LE(p.column + p.columns, t.columns) << what;
  // Never the last row.
  EXPECT_LE(p.row + p.rows, t.rows - 1) << what;
  // Centred to the cell.
  EXPECT_LE(std::abs(t.columns - p.columns - 2 * p.column), 1) << what;
  EXPECT_LE(std::abs(t.rows - 1 - p.rows - 2 * p.row), 1) << what;
}

TEST(ImageLayout, SixelIsAsLargeAsTheCellsAllowAtFourToThree) {
  for (const auto& t : kWindows) {
    const ImagePlacement p = platform::terminal::placeSixel(t.columns, t.rows, t.cell);
    ASSERT_TRUE(p.fits()) << t.columns << "x" << t.rows;
    expectInside(p, t, "sixel");
    // 4:3 to the pixel.
    EXPECT_LE(std::abs(3 * p.width - 4 * p.height), 2) << t.columns << "x" << t.rows;
    // Whole bands of six pixels stay within the rows it covers.
    EXPECT_LE((p.height + 5) / 6 * 6, p.rows * t.cell.height);
    EXPECT_LE(p.width, p.columns * t.cell.width);
    EXPECT_GT(p.width, (p.columns - 1) * t.cell.width);
    // Largest: one band more, or a pixel wider, would not fit.
    const int areaWidth = t.columns * t.cell.width;
    const int areaHeight = (t.rows - 1) * t.cell.height;
    EXPECT_TRUE(p.height + 6 > areaHeight || (p.height + 1) * 4 > 3 * areaWidth)
        << t.columns << "x" << t.rows << " height " << p.height;
  }
}

TEST(ImageLayout, SixelNeverShrinksTheFrame) {
  // Below 320 x 240 a pixel of the frame would be lost.
  EXPECT_FALSE(platform::terminal::placeSixel(31, 14, {10, 20}).fits());
  const ImagePlacement p = platform::terminal::placeSixel(32, 14, {10, 20});
  ASSERT_TRUE(p.fits());
  EXPECT_GE(p.width, 320);
  EXPECT_GE(p.height, 240);
  EXPECT_FALSE(platform::terminal::placeSixel(80, 24, {}).fits());
  EXPECT_FALSE(platform::terminal::placeSixel(80, 1, {10, 20}).fits());
}

TEST(ImageLayout, KittyCellsAreFourToThreeInPixels) {
  for (const auto& t : kWindows) {
    const ImagePlacement p = platform::terminal::placeKitty(t.columns, t.rows, t.cell);
    ASSERT_TRUE(p.fits()) << t.columns << "x" << t.rows;
    expectInside(p, t, "kitty");
    EXPECT_EQ(p.width, p.columns * t.cell.width);
    EXPECT_EQ(p.height, p.rows * t.cell.height);
    // Within half a cell of 4:3.
    EXPECT_LE(std::abs(3.0 * p.width - 4.0 * p.height), 3.0 * t.cell.width / 2 + 1e-9)
        << t.columns << "x" << t.rows;
    // Largest: either every usable row, or one row more would be too wide.
    const bool allRows = p.rows == t.rows - 1;
    const double widerColumns = (p.rows + 1) * t.cell.height * 4.0 / 3.0 / t.cell.width;
    EXPECT_TRUE(allRows || std::lround(widerColumns) > t.columns) << t.columns << "x" << t.rows;
  }
}

TEST(ImageLayout, KittyWithoutACellSizeTakesCellsTwiceAsTallAsWide) {
  const ImagePlacement p = platform::terminal::placeKitty(80, 25, {});
  EXPECT_EQ(p.rows, 24);
  EXPECT_EQ(p.columns, 64);  // 24 rows of 2 : 64 columns of 1 is 3 : 4
  EXPECT_FALSE(platform::terminal::placeKitty(80, 1, {}).fits());
}

// Scaled below the frame's pixels, the captions' 8 x 8 glyphs would lose
// theirs: such a terminal gets block characters (or their notice) instead.
TEST(ImageLayout, KittyNeverShrinksTheFrameEither) {
  // 31 columns of 10 pixels: 310 pixels, less than the frame's 320.
  EXPECT_FALSE(platform::terminal::placeKitty(31, 40, {10, 20}).fits());
  const ImagePlacement p = platform::terminal::placeKitty(40, 40, {10, 20});
  ASSERT_TRUE(p.fits());
  EXPECT_GE(p.width, 320);
  // The rows above the last: 12 of 20 pixels hold 320 x 240, 11 too little.
  EXPECT_TRUE(platform::terminal::placeKitty(200, 13, {10, 20}).fits());
  EXPECT_FALSE(platform::terminal::placeKitty(200, 12, {10, 20}).fits());
  // Without a cell size: as many cells as the block characters need.
  EXPECT_FALSE(platform::terminal::placeKitty(39, 40, {}).fits());
  EXPECT_FALSE(platform::terminal::placeKitty(200, 15, {}).fits());
  EXPECT_TRUE(platform::terminal::placeKitty(40, 16, {}).fits());
}

TEST(ImageLayout, ImageAtMovesTheCursorAndPutsItBack) {
  ImagePlacement p;
  p.column = 4;
  p.row = 2;
  EXPECT_EQ(platform::terminal::imageAt(p, "IMG"), "\x1b" "7\x1b[3;5HIMG\x1b" "8");
}

}  // namespace
