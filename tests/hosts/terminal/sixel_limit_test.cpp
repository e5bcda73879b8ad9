// The sixel image inside the largest image a terminal takes whole (xterm
// cuts off what lies beyond its maxGraphicSize, 1000 x 1000 by default).
#include <gtest/gtest.h>

#include <cstdlib>

#include "hosts/terminal/image_layout.h"

namespace {

using platform::terminal::CellPixels;

TEST(SixelLimit, LargeTerminalsGetTheLargestImageInsideTheLimit) {
  struct Case {
    int columns, rows;
    CellPixels cell;
  };
  const Case cases[] = {{120, 40, {16, 32}}, {200, 60, {10, 20}}, {300, 80, {9, 18}}, {150, 100, {8, 16}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const auto limited = platform::terminal::placeSixel(c.columns, c.rows, c.cell, platform::terminal::kSixelLimit);
    const auto free = platform::terminal::placeSixel(c.columns, c.rows, c.cell);
    ASSERT_TRUE(limited.fits());
    // The terminal alone would allow more than the limit.
    ASSERT_TRUE(free.width > platform::terminal::kSixelLimit.width || free.height > platform::terminal::kSixelLimit.height);
    EXPECT_LE(limited.width, platform::terminal::kSixelLimit.width);
    EXPECT_LE(limited.height, platform::terminal::kSixelLimit.height);
    EXPECT_EQ(limited.height % 6, 0);
    EXPECT_LE(std::abs(3 * limited.width - 4 * limited.height), 2);
    // As large as the limit allows: one band more would pass it.
    EXPECT_TRUE(limited.height + 6 > platform::terminal::kSixelLimit.height ||
                (limited.height + 6) * 4 / 3 > platform::terminal::kSixelLimit.width);
    // Centred in the rows above the last one, in whole cells.
    EXPECT_EQ(limited.columns, (limited.width + c.cell.width - 1) / c.cell.width);
    EXPECT_LE(std::abs(c.columns - limited.columns - 2 * limited.column), 1);
    EXPECT_LE(std::abs(c.rows - 1 - limited.rows - 2 * limited.row), 1);
    EXPECT_LE(limited.row + limited.rows, c.rows - 1);
  }
}

TEST(SixelLimit, TerminalsWithinTheLimitAreUnchanged) {
  for (const CellPixels cell : {CellPixels{10, 20}, CellPixels{6, 13}, CellPixels{9, 18}}) {
    const auto limited = platform::terminal::placeSixel(80, 25, cell, platform::terminal::kSixelLimit);
    EXPECT_EQ(limited, platform::terminal::placeSixel(80, 25, cell)) << cell.width << "x" << cell.height;
    EXPECT_TRUE(limited.fits());
  }
}

}  // namespace
