// The PC's colours on terminals of 256, 16, 8 and no colours.
#include <gtest/gtest.h>

#include "hosts/terminal/colour_map.h"
#include "hosts/terminal/image_frame.h"

namespace platform::terminal {
namespace {

TEST(ColourMap, DepthFollowsTheColourCount) {
  EXPECT_EQ(depthFor(0), ColourDepth::Mono);
  EXPECT_EQ(depthFor(8), ColourDepth::Ansi8);
  EXPECT_EQ(depthFor(16), ColourDepth::Ansi16);
  EXPECT_EQ(depthFor(88), ColourDepth::Ansi16);
  EXPECT_EQ(depthFor(256), ColourDepth::Palette256);
  EXPECT_EQ(depthFor(1 << 24), ColourDepth::Palette256);
}

TEST(ColourMap, TheColoursAreTheAdaptersOwn) {
  // Brown (6) is the adapter's darkened yellow, not AAAA00.
  const Rgb text[16] = {{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
                        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
                        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(pcRgb(pc), text[pc]) << pc;
  // The graphics mode's default palette: black, bright cyan, bright magenta, white.
  const Rgb graphics[4] = {{0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
  for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(kCgaColours[c], graphics[c]) << c;
}

TEST(ColourMap, SixteenColoursInPcOrder) {
  // PC: black blue green cyan red magenta brown grey, then the bright ones.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(ansiColour(pc), expected[pc]) << pc;
    const TermColours t = mapColours(ColourDepth::Ansi16, pc, pc);
    EXPECT_EQ(t.foreground, expected[pc]);
    EXPECT_EQ(t.background, expected[pc]);
    EXPECT_FALSE(t.bold);
  }
}

TEST(ColourMap, EightColoursShowBrightLettersBold) {
  const struct {
    int fg, bg;
    TermColours out;
  } cases[] = {
      {15, 5, {7, 5, true, false}},   // bright white on magenta
      {14, 1, {3, 4, true, false}},   // yellow on blue: bold brown
      {7, 1, {7, 4, false, false}},   // grey on blue
      {4, 2, {1, 2, false, false}},   // red on green
      {0, 3, {0, 6, false, false}},   // black on cyan
      {9, 12, {4, 1, true, false}},   // a bright background loses its brightness
  };
  for (const auto& c : cases) EXPECT_EQ(mapColours(ColourDepth::Ansi8, c.fg, c.bg), c.out) << c.fg << " on " << c.bg;
}

TEST(ColourMap, ThePaletteEntriesAreTheClosestAndNeverTheThemedSixteen) {
  // Light grey AAAAAA: the grey ramp's A8A8A8 (248) beats the cube's AFAFAF.
  EXPECT_EQ(closestPaletteEntry({0xAA, 0xAA, 0xAA}), 248);
  EXPECT_EQ(closestPaletteEntry({0, 0, 0}), 16);
  EXPECT_EQ(closestPaletteEntry({255, 255, 255}), 231);
  EXPECT_EQ(closestPaletteEntry({0, 0, 0xAA}), 19);   // 0000AF
  EXPECT_EQ(closestPaletteEntry({0xAA, 0, 0xAA}), 127);  // AF00AF
  EXPECT_EQ(closestPaletteEntry({0xAA, 0x55, 0}), 130);  // AF5F00, brown
  EXPECT_EQ(closestPaletteEntry({0xFF, 0xFF, 0x55}), 227);  // FFFF5F
  for (int pc = 0; pc < 16; ++pc) {
    const TermColours t = mapColours(ColourDepth::Palette256, pc, pc);
    EXPECT_GE(t.foreground, 16) << pc;
    EXPECT_EQ(t.foreground, closestPaletteEntry(pcRgb(pc)));
    EXPECT_EQ(t.background, t.foreground);
  }
  // Sixteen different colours stay sixteen different entries.
  for (int a = 0; a < 16; ++a)
    for (int b = a + 1; b < 16; ++b)
      EXPECT_NE(mapColours(ColourDepth::Palette256, a, 0).foreground, mapColours(ColourDepth::Palette256, b, 0).foreground);
}

TEST(ColourMap, WithoutColoursALightBackgroundIsReversed) {
  EXPECT_TRUE(mapColours(ColourDepth::Mono, 1, 7).reverse);   // the menu's lines
  EXPECT_FALSE(mapColours(ColourDepth::Mono, 7, 1).reverse);  // its bar
  EXPECT_TRUE(mapColours(ColourDepth::Mono, 15, 0).bold);
}

}  // namespace
}  // namespace platform::terminal
