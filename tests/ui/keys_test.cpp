// The cursor keys of the list window: the bar and the view, at both ends of
// lists longer than, as long as and shorter than the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/numbers.h"
#include "app/procedures.h"
#include "app/state.h"
#include "hosts/headless/headless_host.h"
#include "pc/keyboard.h"
#include "tests/ui/screen.h"

namespace {

using namespace runa;
namespace scan = platform::scan;

std::string extended(int code) { return std::string{'\0', static_cast<char>(code)}; }

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    screentest::startupValues();
  }
  int beeps() const {
    return static_cast<int>(std::count_if(host.sounds.begin(), host.sounds.end(),
                                          [](const platform::Sound& s) { return s.beep; }));
  }
  platform::HeadlessHost host;
};

const int kUp = scan::kUp, kDown = scan::kDown, kHome = scan::kHome, kEnd = scan::kEnd,
          kPgUp = scan::kPgUp, kPgDn = scan::kPgDn;

struct BarCase {
  float kolstr, vsot;
  float c, cc;
  int key;
  float wantC, wantCc;
};

TEST_F(Keys, TheBarMovesAndTheViewFollowsIt) {
  const BarCase cases[] = {
      // The menu: 16 entries in a window of 16 lines; the view never moves.
      {16, 18, 0, 0, kUp, 0, 0},
      {16, 18, 0, 0, kDown, 0, 1},
      {16, 18, 0, 15, kDown, 0, 15},
      {16, 18, 0, 9, kHome, 0, 0},
      {16, 18, 0, 3, kEnd, 0, 15},
      {16, 18, 0, 9, kPgUp, 0, 0},
      {16, 18, 0, 3, kPgDn, 0, 15},
      // 20 lines in a window of 8: the view scrolls only when the bar would
      // leave it, a page key moves the bar a window's height.
      {20, 10, 0, 6, kDown, 0, 7},
      {20, 10, 0, 7, kDown, 1, 8},
      {20, 10, 12, 19, kDown, 12, 19},
      {20, 10, 3, 5, kUp, 3, 4},
      {20, 10, 3, 3, kUp, 2, 2},
      {20, 10, 0, 0, kUp, 0, 0},
      {20, 10, 1, 8, kPgDn, 9, 16},
      {20, 10, 9, 16, kPgDn, 12, 19},
      {20, 10, 12, 19, kPgUp, 11, 11},
      {20, 10, 11, 11, kPgUp, 3, 3},
      {20, 10, 3, 3, kPgUp, 0, 0},
      {20, 10, 0, 0, kEnd, 12, 19},
      {20, 10, 12, 19, kHome, 0, 0},
      // 5 lines in a window of 8: the view stays at line 1.
      {5, 10, 0, 2, kDown, 0, 3},
      {5, 10, 0, 4, kDown, 0, 4},
      {5, 10, 0, 1, kEnd, 0, 4},
      {5, 10, 0, 0, kPgDn, 0, 4},
      {5, 10, 0, 4, kPgUp, 0, 0},
      {5, 10, 0, 3, kUp, 0, 2},
  };
  for (const BarCase& t : cases) {
    kolstr = t.kolstr, vsot = t.vsot, c = t.c, cc = t.cc;
    keyin = extended(t.key);
    menukeys();
    EXPECT_EQ(c, t.wantC) << t.kolstr << " lines, key " << t.key << " from c=" << t.c << " cc=" << t.cc;
    EXPECT_EQ(cc, t.wantCc) << t.kolstr << " lines, key " << t.key << " from c=" << t.c << " cc=" << t.cc;
  }
  EXPECT_EQ(beeps(), 0) << "holding at an end is silent";
}

struct ViewCase {
  float kolstr;
  float c;
  int key;
  float wantC;
};

TEST_F(Keys, TheViewOfATextMovesWithinItsPages) {
  const ViewCase cases[] = {
      // 50 lines in the viewer's 20.
      {50, 0, kPgDn, 20},
      {50, 20, kPgDn, 30},
      {50, 30, kPgUp, 10},
      {50, 10, kPgUp, 0},
      {50, 7, kEnd, 30},
      {50, 30, kHome, 0},
      {50, 30, kDown, 30},
      {50, 29, kDown, 30},
      {50, 0, kUp, 0},
      {50, 5, kUp, 4},
      // The menu's help (39 lines) and the viewer's help (35 lines).
      {39, 0, kPgDn, 19},
      {39, 0, kEnd, 19},
      {35, 0, kEnd, 15},
      // 21 lines: one line to scroll; 20 lines: none.
      {21, 0, kDown, 1},
      {21, 0, kEnd, 1},
      {21, 1, kUp, 0},
      {20, 0, kDown, 0},
      {20, 0, kEnd, 0},
      {20, 0, kPgDn, 0},
      // Shorter than the window, or empty: the view stays at line 1.
      {5, 0, kDown, 0},
      {5, 0, kEnd, 0},
      {5, 0, kPgDn, 0},
      {0, 0, kEnd, 0},
  };
  for (const ViewCase& t : cases) {
    kolstr = t.kolstr, vsot = 22, c = t.c, cc = 7;
    keyin = extended(t.key);
    scrollkeys();
    EXPECT_EQ(c, t.wantC) << t.kolstr << " lines, key " << t.key << " from c=" << t.c;
    EXPECT_EQ(cc, 7) << "the text has no bar";
  }
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Keys, AnyOtherKeyBeepsOnceAndChangesNothing) {
  const int others[] = {scan::kLeft, scan::kRight, scan::kInsert, scan::kDelete,
                        scan::kF1,   scan::kF9,    scan::kF10,    45 /* Alt+X */};
  for (void (*keys)() : {menukeys, scrollkeys}) {
    for (const int code : others) {
      const std::size_t before = host.sounds.size();
      kolstr = 20, vsot = 10, c = 3, cc = 5;
      keyin = extended(code);
      keys();
      EXPECT_EQ(c, 3) << code;
      EXPECT_EQ(cc, 5) << code;
      ASSERT_EQ(host.sounds.size(), before + 1) << code;
      EXPECT_TRUE(host.sounds.back().beep) << code;
    }
  }
}

// Every run of keys keeps the bar on a row of the window and the view
// inside the list, and the window can then be drawn.
TEST_F(Keys, EveryRunOfKeysKeepsTheBarInTheWindow) {
  const int keys[] = {kUp, kDown, kHome, kEnd, kPgUp, kPgDn};
  struct List {
    float kolstr, vsot;
  } lists[] = {{16, 18}, {14, 6}, {5, 10}, {9, 10}, {16, 3}};
  for (const List& list : lists) {
    const float h = list.vsot - 2;
    std::vector<std::pair<float, float>> seen{{0, 0}};
    // Four keys in a row, all 6^4 orders.
    for (int run = 0; run < 6 * 6 * 6 * 6; ++run) {
      SetUp();
      yy = 2, xx = 2, dlin = 10, vsot = list.vsot, kolstr = list.kolstr, c = 0, cc = 0;
      for (std::size_t i = 1; i <= 16; ++i) listtext[i] = std::to_string(i);
      for (int step = 0, r = run; step < 4; ++step, r /= 6) {
        keyin = extended(keys[r % 6]);
        menukeys();
        ASSERT_GE(c, 0);
        ASSERT_LE(c, std::max(0.0f, list.kolstr - h));
        ASSERT_GE(cc, c);
        ASSERT_LE(cc, c + h - 1);
        ASSERT_LE(cc, list.kolstr - 1);
      }
      drawrows();
      EXPECT_EQ(pc.memory.attribute(rnd(yy + 1 + cc - c), 3), screentest::attr(7, 1));
    }
  }
}

}  // namespace
