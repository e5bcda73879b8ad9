// The list window drawn cell for cell, the bottom-row legends, and the
// bad geometries that must fail instead of wrapping.
#include <gtest/gtest.h>

#include <functional>

#include "app/procedures.h"
#include "app/state.h"
#include "app/text.h"
#include "hosts/headless/headless_host.h"
#include "pc/run_error.h"
#include "tests/ui/screen.h"
#include "tests/support/run_error.h"

namespace {

using namespace runa;
using screentest::attr;
using screentest::Page;
using screentest::samePage;

// Every cell starts as something no procedure writes, so a cell that is
// written by mistake or left out shows.
constexpr int kSentinel = '.', kSentinelAttr = 0x4E;

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    screentest::startupValues();
    pc.color(14, 4);
    pc.cls();
    for (int k = 0; k < 4000; k += 2) pc.poke(k, kSentinel);
  }
  Page screen() const { return Page(pc.memory); }
  void smallWindow() {
    yy = 3;
    xx = 5;
    dlin = 8;
    vsot = 5;
  }
  platform::HeadlessHost host;
};

const int kFrame = attr(5, 7), kShadow = attr(0, 3), kLine = attr(1, 7), kBar = attr(7, 1);

TEST_F(Window, FrameBlanksItsInteriorAndTouchesNothingElse) {
  smallWindow();
  drawframe();
  Page want(kSentinel, kSentinelAttr);
  want.paint(3, 5, "╔══════╗", kFrame)
      .paint(4, 5, "║      ║", kFrame)
      .paint(5, 5, "║      ║", kFrame)
      .paint(6, 5, "║      ║", kFrame)
      .paint(7, 5, "╚══════╝", kFrame);
  EXPECT_TRUE(samePage(want, screen()));
}

TEST_F(Window, ShadowIsTheOutlineMovedOneDownAndOneRight) {
  smallWindow();
  drawshadow();
  Page want(kSentinel, kSentinelAttr);
  want.paint(3, 5, "╔══════╗", kFrame)
      .paint(4, 5, "║      ║", kFrame)
      .paint(5, 5, "║      ║", kFrame)
      .paint(6, 5, "║      ║", kFrame)
      .paint(7, 5, "╚══════╝", kFrame);
  for (int r = 4; r <= 7; ++r) want.paint(r, 13, "█", kShadow);
  want.fill(8, 6, 13, "█", kShadow);
  EXPECT_TRUE(samePage(want, screen()));
  // The two corners the shadow does not reach keep what was there.
  EXPECT_EQ(screen().ch(3, 13), kSentinel);
  EXPECT_EQ(screen().ch(8, 5), kSentinel);
}

TEST_F(Window, RowsShowTheViewAndTheBarSpansTheInterior) {
  // Lines of every length that fits, the empty one included.
  const char* lines[] = {"", "one", "", "three", "fours", "x"};
  struct Case {
    float c, cc;
    int barRow;
  } cases[] = {{1, 1, 4}, {1, 2, 5}, {1, 3, 6}, {0, 0, 4}, {2, 4, 6}};
  for (const Case& t : cases) {
    SetUp();
    smallWindow();
    for (std::size_t i = 1; i <= 5; ++i) listtext[i] = lines[i];
    listtext[6] = "6";
    c = t.c;
    cc = t.cc;
    drawrows();
    Page want(kSentinel, kSentinelAttr);
    for (int i = 1; i <= 3; ++i) {
      want.fill(3 + i, 6, 11, " ", kLine);
      want.paint(3 + i, 7, listtext[static_cast<std::size_t>(t.c) + i], kLine);
    }
    want.fill(t.barRow, 6, 11, " ", kBar);
    want.paint(t.barRow, 7, listtext[static_cast<std::size_t>(t.cc) + 1], kBar);
    EXPECT_TRUE(samePage(want, screen())) << "c=" << t.c << " cc=" << t.cc;
  }
}

TEST_F(Window, TheMenuWindowLeavesTheLongestTitleOneBlankBeforeTheBorder) {
  yy = 6, xx = 22, dlin = 37, vsot = 18;
  for (std::size_t i = 1; i <= 16; ++i) listtext[i] = dos("Гемодинамика, сократимость сердца");
  drawframe();
  drawrows();
  const Page s = screen();
  EXPECT_EQ(s.text(10, 24, 56), "Гемодинамика, сократимость сердца");
  EXPECT_EQ(s.text(10, 57, 57), " ");
  EXPECT_EQ(s.text(10, 58, 58), "║");
  EXPECT_EQ(s.at(7, 57), kBar);
  EXPECT_EQ(s.at(8, 57), kLine);
}

using runatest::errorOf;

TEST_F(Window, AGeometryOffTheScreenIsErrorFive) {
  struct Case {
    const char* what;
    float yy, xx, dlin, vsot;
    void (*draw)();
    int error;
  } cases[] = {
      {"top edge above row 1", 0, 5, 8, 5, drawframe, 5},
      {"bottom edge below row 25", 22, 5, 8, 5, drawframe, 5},
      {"left edge before column 1", 3, 0, 8, 5, drawframe, 5},
      {"right edge past column 80", 3, 74, 8, 5, drawframe, 5},
      {"width below 2", 3, 5, 1, 5, drawframe, 5},
      {"frame up to the screen's edges", 21, 73, 8, 5, drawframe, 0},
      {"shadow column past column 80", 3, 73, 8, 5, drawshadow, 5},
      {"shadow row below row 25", 21, 5, 8, 5, drawshadow, 5},
      {"shadow up to the screen's edges", 20, 72, 8, 5, drawshadow, 0},
      {"rows below row 25", 23, 5, 8, 5, drawrows, 5},
      {"rows with a width below 2", 3, 5, 1, 5, drawrows, 5},
  };
  for (const Case& t : cases) {
    SetUp();
    yy = t.yy, xx = t.xx, dlin = t.dlin, vsot = t.vsot;
    for (std::size_t i = 1; i <= 16; ++i) listtext[i] = "a";
    EXPECT_EQ(errorOf(t.draw), t.error) << t.what;
    if (t.error != 0) {
      EXPECT_EQ(state.erl, 101) << t.what;
    }
  }
}

TEST_F(Window, TheBarOverALineOutsideTheListIsASubscriptError) {
  smallWindow();
  c = 14;
  cc = 14;  // the window would show lines 15..17
  EXPECT_EQ(errorOf(drawrows), 9);
}

struct Legend {
  int column;
  const char* text;
  int fg;
};

TEST_F(Window, LegendsFillTheBottomRowOnly) {
  const Legend view[] = {{1, "\x18/\x19", 14},
                         {4, "/Home/End/PgUp/PgDn", 14},
                         {23, "-движение по тексту", 3},
                         {44, "Esc/F10", 14},
                         {51, "-выход", 3},
                         {59, "F1", 14},
                         {61, "-помощь", 3},
                         {70, "F9", 14},
                         {72, "-печать", 3}};
  const Legend help[] = {{1, "\x18/\x19", 14},
                         {4, "/Home/End/PgUp/PgDn", 14},
                         {23, "-движение по тексту", 3},
                         {44, "Esc/F10", 14},
                         {51, "-выход", 3}};
  const Legend anykey[] = {{5, "Когда прочтете, нажмите любую клавишу !", 14}};
  struct Case {
    const char* name;
    void (*draw)();
    std::span<const Legend> parts;
  } cases[] = {{"hintview", hintview, view}, {"hinthelp", hinthelp, help}, {"hintanykey", hintanykey, anykey}};
  for (const Case& t : cases) {
    SetUp();
    t.draw();
    Page want(kSentinel, kSentinelAttr);
    want.fill(25, 1, 80, " ", attr(3, 1));
    for (const Legend& part : t.parts) want.paint(25, part.column, part.text, attr(part.fg, 1));
    EXPECT_TRUE(samePage(want, screen())) << t.name;
  }
}

TEST_F(Window, TheLegendFollowsTheColourNumbers) {
  bukva = 4;
  ekran = 2;
  hinthelp();
  EXPECT_EQ(screen().at(25, 80), attr(2, 4));
  EXPECT_EQ(screen().at(25, 1), attr(14, 4));
  EXPECT_EQ(screen().at(25, 23), attr(3, 4));
}

}  // namespace
