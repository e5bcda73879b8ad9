// The end-to-end tests read the terminal through tables of their own (the
// code page and the PC's colours), not through the host's: this proves
// that the reading is what decides. A terminal showing the main menu
// passes with the true tables, and fails, at exactly the cells concerned,
// with a table that has one glyph or two colours wrong.
#include <gtest/gtest.h>

#include <utility>

#include "harness.h"
#include "pc/machine.h"
#include "screens.h"
#include "tests/support/pc_screen.h"

namespace e2e {
namespace {


// The cells of the 80 x 25 screen, the clock's passed over, for which
// `which` holds.
template <typename Which>
int cellsWhere(const platform::DisplayMemory& memory, Which which) {
  int n = 0;
  for (int r = 1; r <= 25; ++r)
    for (int k = 1; k <= 80; ++k)
      if (!clockField(r, k) && which(memory.character(r, k), memory.attribute(r, k))) ++n;
  return n;
}

TEST(Oracle, AWrongGlyphOrAWrongColourInTheTablesFailsTheComparison) {
  const auto waits = headlessKeyWaits({platform::charKey(' '), platform::charKey(' ')});
  // The opening picture, the credits, the menu.
  ASSERT_EQ(waits.size(), 3u);
  const platform::Snapshot& menu = waits[2];
  ASSERT_EQ(menu.mode, platform::Mode::Text);

  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  std::string report;
  const bool shown = t.waitUntil([&] { return differingCells(t, menu) == 0; });
  if (!shown) differingCells(t, menu, &report);
  ASSERT_TRUE(shown) << report;

  // Г, code 0x83, taken for Ґ: every cell that holds it differs.
  runatest::PcScreen wrongGlyph = runatest::kPcScreen;
  ASSERT_EQ(wrongGlyph.glyph(0x83), U'Г');
  wrongGlyph.glyphs[0x83] = U'Ґ';
  const int holdingIt = cellsWhere(menu.memory, [](int code, int) { return code == 0x83; });
  ASSERT_GT(holdingIt, 0);
  EXPECT_EQ(differingCells(t, menu, nullptr, 0, wrongGlyph), holdingIt);

  // Light grey and cyan swapped: every cell on either background, and
  // every letter in either colour, differs.
  runatest::PcScreen wrongColours = runatest::kPcScreen;
  std::swap(wrongColours.colours[7], wrongColours.colours[3]);
  const auto swapped = [](int colour) { return colour == 7 || colour == 3; };
  const int inThem = cellsWhere(menu.memory, [&](int code, int attribute) {
    return swapped((attribute >> 4) & 7) || (!blank(runatest::kPcScreen.glyph(code)) && swapped(attribute & 15));
  });
  ASSERT_GT(inThem, 0);
  EXPECT_EQ(differingCells(t, menu, nullptr, 0, wrongColours), inThem);

  // And the true tables still read the same screen as drawn.
  EXPECT_EQ(differingCells(t, menu), 0);
}

}  // namespace
}  // namespace e2e
