// The drawing commands on the emulated PC's graphics screen, read back
// from display memory.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "app/state.h"
#include "gfx/graphics_ops.h"
#include "pc/graphics.h"
#include "hosts/headless/headless_host.h"
#include "pc/run_error.h"
#include "tests/gfx/pixel_box.h"

namespace {

using namespace runa;
using Pixel = std::pair<int, int>;

using gfxtest::Box;

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    screengraphics();
  }
  static int at(int x, int y) { return platform::getPixel(pc.memory, x, y); }
  static std::set<Pixel> lit() {
    std::set<Pixel> out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (at(x, y) != 0) out.insert({x, y});
    return out;
  }
  static Box box(int colour) { return gfxtest::boxOf(pc.memory, colour); }
  static int errorOf(void (*f)()) {
    try {
      f();
    } catch (const platform::RunError& e) {
      return e.number;
    }
    return 0;
  }
  platform::HeadlessHost host;
};

TEST_F(Graphics, SwitchingClearsToColourZeroAndSetsGraphicsMode) {
  pc.memory.bytes.fill(0xAA);
  screengraphics();
  EXPECT_EQ(pc.mode, platform::Mode::Graphics);
  EXPECT_TRUE(lit().empty());
}

TEST_F(Graphics, ALineIncludesBothEndsAndOnePixelPerStepOfItsLongerAxis) {
  struct Case {
    int x1, y1, x2, y2;
    std::size_t pixels;
  };
  const Case cases[] = {{10, 20, 30, 20, 21}, {5, 5, 5, 0, 6},       {0, 0, 7, 7, 8},
                        {0, 0, 9, 3, 10},     {200, 150, 190, 100, 51}, {40, 40, 40, 40, 1}};
  for (const auto& c : cases) {
    screengraphics();
    drawline(c.x1, c.y1, c.x2, c.y2, 3);
    const auto pixels = lit();
    EXPECT_EQ(pixels.size(), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(at(c.x1, c.y1), 3);
    EXPECT_EQ(at(c.x2, c.y2), 3);
    // Every pixel stays within half a pixel of the true line.
    for (const auto& [x, y] : pixels) {
      EXPECT_GE(x, std::min(c.x1, c.x2));
      EXPECT_LE(x, std::max(c.x1, c.x2));
      EXPECT_GE(y, std::min(c.y1, c.y2));
      EXPECT_LE(y, std::max(c.y1, c.y2));
      const double t = c.x1 == c.x2 ? 0.0 : static_cast<double>(x - c.x1) / (c.x2 - c.x1);
      if (std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1)) {
        EXPECT_LE(std::abs(c.y1 + t * (c.y2 - c.y1) - y), 0.5 + 1e-9);
      }
    }
  }
}

TEST_F(Graphics, TheShortLineStartsWhereTheLastCommandReferred) {
  // Fresh mode: the middle of the screen.
  drawline(170, 100, 1);
  EXPECT_EQ(box(1), (Box{160, 100, 170, 100}));
  // After a line: its end point.
  screengraphics();
  drawline(10, 20, 30, 20, 1);
  drawline(30, 40, 2);
  EXPECT_EQ(box(2), (Box{30, 20, 30, 40}));
  EXPECT_EQ(box(1), (Box{10, 20, 29, 20}));
  // After a circle: its centre; after a fill: its seed.
  screengraphics();
  drawcircle(100, 100, 20, 1);
  drawline(100, 60, 2);
  EXPECT_EQ(box(2), (Box{100, 60, 100, 100}));
  screengraphics();
  paintarea(5, 7, 1);
  drawline(5, 0, 2);
  EXPECT_EQ(box(2), (Box{5, 0, 5, 7}));
}

TEST_F(Graphics, CoordinatesOnAHalfPixelGoToTheEvenNeighbour) {
  struct Case {
    float x, y;
    int px, py;
  };
  const Case cases[] = {{190.5f, 103.5f, 190, 104}, {104.5f, 10.5f, 104, 10}, {193.5f, 20, 194, 20},
                        {0.5f, 0.5f, 0, 0},         {1.5f, 2.5f, 2, 2},       {3.49f, 3.51f, 3, 4}};
  for (const auto& c : cases) {
    screengraphics();
    drawline(c.x, c.y, c.x, c.y, 2);
    EXPECT_EQ(lit(), (std::set<Pixel>{{c.px, c.py}})) << c.x << "," << c.y;
  }
}

TEST_F(Graphics, LinesBeyondTheScreenAreCutAtItsEdges) {
  drawline(-50, 100, 400, 100, 1);
  EXPECT_EQ(lit().size(), 320u);
  EXPECT_EQ(box(1), (Box{0, 100, 319, 100}));
  screengraphics();
  drawline(-10, -10, -1, -1, 1);
  drawline(320, 0, 400, 199, 1);
  EXPECT_TRUE(lit().empty());
}

TEST_F(Graphics, BadArgumentsAreIllegalFunctionCalls) {
  EXPECT_EQ(errorOf([] { drawline(0, 0, 5, 5, 4); }), 5);
  EXPECT_EQ(errorOf([] { drawline(0, 0, 5, 5, -1); }), 5);
  EXPECT_EQ(errorOf([] { drawcircle(50, 50, -1, 1); }), 5);
  EXPECT_EQ(errorOf([] { drawcircle(50, 50, 10, 1, 0); }), 5);
  EXPECT_EQ(errorOf([] { drawcircle(50, 50, 10, 1, -0.5f); }), 5);
  EXPECT_EQ(errorOf([] { paintarea(50, 50, 7); }), 5);
  EXPECT_EQ(errorOf([] { drawline(40000, 0, 0, 0, 1); }), 6);
  EXPECT_EQ(errorOf([] { playtone(20, 1); }), 5);
  pc.setMode(platform::Mode::Text);
  EXPECT_EQ(errorOf([] { drawline(0, 0, 5, 5, 1); }), 5);
  EXPECT_EQ(errorOf([] { drawcircle(50, 50, 10, 1); }), 5);
  EXPECT_EQ(errorOf([] { paintarea(50, 50, 1); }), 5);
}

TEST_F(Graphics, AnEllipsesRadiiFollowTheAspectHeldInStepsOf256th) {
  struct Case {
    float radius, aspect;  // aspect 0: the mode's own
    int across, down;      // the radii drawn
  };
  const Case cases[] = {{10, 0, 10, 8},     {131, 0.3f, 131, 39}, {100, 0.2f, 100, 20}, {50, 1, 50, 50},
                        {20, 0.5f, 20, 10}, {60, 0, 60, 50},      {10, 2, 5, 10},
                        // 188 x 0.2 would be 37.6; 188 x 51/256 is 37.45.
                        {188, 0.2f, 188, 37}};
  for (const auto& c : cases) {
    screengraphics();
    if (c.aspect == 0)
      drawcircle(160, 100, c.radius, 3);
    else
      drawcircle(160, 100, c.radius, 3, c.aspect);
    const Box b = box(3);
    EXPECT_EQ(b.y0, 100 - c.down) << c.radius << " " << c.aspect;
    EXPECT_EQ(b.y1, 100 + c.down) << c.radius << " " << c.aspect;
    if (c.across <= 160) {
      EXPECT_EQ(b.x0, 160 - c.across) << c.radius << " " << c.aspect;
      EXPECT_EQ(b.x1, 160 + c.across) << c.radius << " " << c.aspect;
    }
    // The four extreme points themselves are on the outline.
    EXPECT_EQ(at(160, 100 - c.down), 3);
    EXPECT_EQ(at(160, 100 + c.down), 3);
    if (c.across <= 160) {
      EXPECT_EQ(at(160 - c.across, 100), 3);
      EXPECT_EQ(at(160 + c.across, 100), 3);
    }
  }
}

TEST_F(Graphics, AnOutlineFilledFromItsCentreMakesASolidDiscThatStaysInside) {
  drawcircle(108, 100, 10, 1);
  paintarea(108, 100, 1);
  EXPECT_EQ(box(1), (Box{98, 92, 118, 108}));
  for (int y = 80; y < 120; ++y) {
    for (int x = 90; x < 130; ++x) {
      const double dx = (x - 108) / 10.0, dy = (y - 100) / 8.0;
      if (dx * dx + dy * dy <= 0.8) {
        EXPECT_EQ(at(x, y), 1) << x << "," << y;
      }
      const double ox = (x - 108) / 11.0, oy = (y - 100) / 9.0;
      if (ox * ox + oy * oy > 1.0) {
        EXPECT_EQ(at(x, y), 0) << x << "," << y;
      }
    }
  }
  // Nothing leaked: the rest of the screen is untouched.
  for (const auto& [x, y] : lit()) {
    EXPECT_GE(x, 98);
    EXPECT_LE(x, 118);
  }
}

TEST_F(Graphics, AFillStopsOnlyAtPixelsOfItsOwnColour) {
  // A frame of colour 2 with spots of other colours inside.
  drawline(50, 50, 100, 50, 2);
  drawline(100, 80, 2);
  drawline(50, 80, 2);
  drawline(50, 50, 2);
  drawline(60, 60, 62, 60, 1);
  drawline(80, 70, 80, 75, 3);
  paintarea(75, 65, 2);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= 50 && x <= 100 && y >= 50 && y <= 80;
      ASSERT_EQ(at(x, y), inside ? 2 : 0) << x << "," << y;
    }
  // Seeded on its own colour, it does nothing.
  paintarea(50, 50, 2);
  EXPECT_EQ(box(2), (Box{50, 50, 100, 80}));
  // A frame of another colour is no border: the fill covers the screen.
  screengraphics();
  drawline(50, 50, 100, 50, 1);
  drawline(100, 80, 1);
  drawline(50, 80, 1);
  drawline(50, 50, 1);
  paintarea(75, 65, 2);
  EXPECT_EQ(lit().size(), 320u * 200u);
  EXPECT_EQ(box(2), (Box{0, 0, 319, 199}));
  EXPECT_EQ(box(1), Box{});
}

TEST_F(Graphics, AFillDoesNotSlipThroughADiagonalOutline) {
  drawline(100, 50, 150, 100, 3);
  drawline(100, 150, 3);
  drawline(50, 100, 3);
  drawline(100, 50, 3);
  paintarea(100, 100, 3);
  EXPECT_EQ(box(3), (Box{50, 50, 150, 150}));
  EXPECT_EQ(at(100, 100), 3);
  EXPECT_EQ(at(60, 60), 0);
  EXPECT_EQ(at(140, 140), 0);
}

TEST_F(Graphics, ATonesDurationIsInClockTicksOf18Point2ASecond) {
  playtone(4000, 0.2f);
  playtone(8000, 18.2f);
  ASSERT_EQ(host.sounds.size(), 2u);
  EXPECT_FALSE(host.sounds[0].beep);
  EXPECT_EQ(host.sounds[0].frequency, 4000);
  EXPECT_NEAR(host.sounds[0].seconds, 0.2 / 18.2, 1e-6);
  EXPECT_EQ(host.sounds[1].frequency, 8000);
  EXPECT_NEAR(host.sounds[1].seconds, 1.0, 1e-6);
  EXPECT_EQ(host.now(), 0);  // the call does not wait for the tone
}

TEST_F(Graphics, TextFillsItsWholeCellWithTheGlyphInColourThree) {
  drawcircle(108, 100, 10, 1);
  paintarea(108, 100, 1);
  drawtext(13, 14, "R");
  const auto& rows = platform::glyphRows('R');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(at(104 + x, 96 + y), rows[y] >> (7 - x) & 1 ? 3 : 0);
  EXPECT_EQ(at(103, 100), 1);
  EXPECT_EQ(at(112, 100), 1);
  EXPECT_EQ(pc.column, 15);  // no line break after the text
  EXPECT_EQ(pc.row, 13);
}

TEST_F(Graphics, ACellIsReadBackAsItsGlyphWhileTheGlyphIsWhole) {
  drawtext(3, 7, "\x91");  // Cyrillic С
  auto cell = platform::readCell(pc.memory, 3, 7);
  EXPECT_TRUE(cell.matches);
  EXPECT_TRUE(cell.exact);
  EXPECT_EQ(cell.colour, 3);
  EXPECT_NE(std::find(cell.codes.begin(), cell.codes.end(), 0x91), cell.codes.end());
  // A line of another colour across its background leaves the glyph whole.
  const auto& rows = platform::glyphRows(0x91);
  int freeX = -1;
  for (int x = 0; x < 8 && freeX < 0; ++x)
    if (!(rows[7] >> (7 - x) & 1)) freeX = x;
  ASSERT_GE(freeX, 0);
  platform::setPixel(pc.memory, 48 + freeX, 23, 1);
  cell = platform::readCell(pc.memory, 3, 7);
  EXPECT_TRUE(cell.matches);
  EXPECT_FALSE(cell.exact);
  // One more pixel of its own colour, or one of its pixels lost, and it is
  // no glyph any more.
  platform::setPixel(pc.memory, 48 + freeX, 23, 3);
  EXPECT_FALSE(platform::readCell(pc.memory, 3, 7).matches);
  drawtext(3, 7, "\x91");
  for (int x = 0; x < 8; ++x)
    if (rows[3] >> (7 - x) & 1) {
      platform::setPixel(pc.memory, 48 + x, 19, 0);
      break;
    }
  EXPECT_FALSE(platform::readCell(pc.memory, 3, 7).matches);
  // A black cell is a blank.
  cell = platform::readCell(pc.memory, 10, 10);
  EXPECT_TRUE(cell.matches);
  EXPECT_TRUE(cell.codes.empty());
}

}  // namespace

// A line of pixels read at once is the line read pixel by pixel, on both
// banks of the memory and outside the screen.
TEST(GraphicsLine, ReadsAsItsPixels) {
  platform::DisplayMemory memory{};
  for (std::size_t i = 0; i < memory.bytes.size(); ++i) memory.bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (const int y : {0, 1, 2, 99, 198, 199, 200, -1}) {
    std::uint8_t line[320];
    platform::getLine(memory, y, line);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(line[x], platform::getPixel(memory, x, y)) << x << ", " << y;
  }
}

// A line is blank exactly while none of its pixels is lit: one pixel of
// any colour at either end or in the middle, on both banks of the memory,
// makes its own line lit and no other.
TEST(GraphicsLine, IsBlankUntilOneOfItsPixelsIsLit) {
  for (const int y : {0, 1, 2, 99, 198, 199})
    for (const int x : {0, 1, 159, 318, 319})
      for (const int colour : {1, 2, 3}) {
        platform::DisplayMemory memory{};
        for (int line = 0; line < 200; ++line) ASSERT_TRUE(platform::lineBlank(memory, line)) << line;
        platform::setPixel(memory, x, y, colour);
        for (int line = 0; line < 200; ++line)
          ASSERT_EQ(platform::lineBlank(memory, line), line != y) << x << ", " << y << " colour " << colour << ": " << line;
      }
  platform::DisplayMemory memory{};
  for (std::size_t i = 0; i < memory.bytes.size(); ++i) memory.bytes[i] = 0xff;
  EXPECT_TRUE(platform::lineBlank(memory, -1));
  EXPECT_TRUE(platform::lineBlank(memory, 200));
}
