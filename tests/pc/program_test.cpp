#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/label.h"
#include "app/numbers.h"
#include "app/procedures.h"
#include "app/run.h"
#include "app/state.h"
#include "pc/cp866.h"
#include "hosts/headless/headless_host.h"
#include "pc/run_error.h"

namespace {

using platform::charKey;
using platform::extendedKey;
using namespace runa;

std::string utf8(const std::string& cp866) { return platform::cp866::toUtf8(cp866); }

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
  }
  platform::HeadlessHost host;
};

TEST_F(Program, RoundsHalfToEven) {
  const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0},
                                         {-1.5f, -2}, {3.49f, 3}, {190.5f, 190}, {103.5f, 104}};
  for (auto [in, out] : cases) EXPECT_EQ(rnd(in), out) << in;
}

// The rounding that the program's numbers take, against the maths
// library's own (in the default rounding mode): halves and the floats next
// to them, both signs, the largest floats that still have a fraction and
// the smallest that are whole, zeros, infinities and NaN.
TEST_F(Program, NearestEvenIsTheLibrarysRoundingHalfToEven) {
  std::vector<float> cases = {0.0f, -0.0f, 0.49999997f, 0.5f, 0.50000006f, 1.5f, 2.5f, -2.5f, -0.5f, -0.3f,
                              1e-30f, -1e-30f, 8388607.5f, -8388607.5f, 8388608.0f, 8388609.0f, 16777215.0f,
                              3e9f, -3e9f, INFINITY, -INFINITY};
  for (float v = -40.0f; v <= 40.0f; v += 0.25f) cases.push_back(v);
  for (const float v : cases) {
    const float want = std::nearbyintf(v);
    const float got = nearestEven(v);
    EXPECT_EQ(got, want) << v;
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << v;
  }
  EXPECT_TRUE(std::isnan(nearestEven(NAN)));
}

TEST_F(Program, ANumberTooLargeForAnIntegerIsErrorSix) {
  for (float v : {32767.6f, -32768.6f, 1e10f, NAN}) {
    try {
      rnd(v);
      ADD_FAILURE() << v;
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.number, 6);
    }
  }
}

TEST_F(Program, WaitkeyNeverReturnsEmpty) {
  host.keyAt(0.5, extendedKey(80));
  waitkey();
  EXPECT_EQ(keyin, (std::string{'\0', char{80}}));
  EXPECT_GE(host.now(), 0.5);
}

TEST_F(Program, WaitkeyWithNoKeyToComeFailsTheTestInsteadOfHanging) {
  EXPECT_THROW(waitkey(), platform::Starved);
}

TEST_F(Program, PausekeyRunsItsPassesAtAQuarterMillisecond) {
  pausekey(2000);
  EXPECT_DOUBLE_EQ(host.now(), 0.5);
  pausekey(4000.4f);
  EXPECT_DOUBLE_EQ(host.now(), 1.5);
}

TEST_F(Program, PausekeyBelowOneDoesNotLookAtTheKeyboard) {
  host.keyAt(0, charKey('x'));
  for (float count : {0.0f, 0.99f, -5.0f}) pausekey(count);
  EXPECT_EQ(host.now(), 0);
  EXPECT_EQ(pc.look(), "x");
}

TEST_F(Program, PausekeyTakesOnlyTheFirstOfTwoWaitingKeys) {
  host.keyAt(0, charKey('a'));
  host.keyAt(0, charKey('b'));
  pausekey(4000);
  EXPECT_EQ(host.now(), 0);
  EXPECT_EQ(pc.look(), "b");
  EXPECT_EQ(pc.look(), "");
}

TEST_F(Program, PausekeyEndsWhenAKeyArrivesAndDropsIt) {
  host.keyAt(0.1, charKey('q'));
  pausekey(4000);
  EXPECT_DOUBLE_EQ(host.now(), 0.1);
  EXPECT_EQ(pc.look(), "");
  EXPECT_TRUE(keyin.empty());  // a pause's key never reaches keyin
}

TEST_F(Program, AKeyArrivingWhileAFrameWaitsForItsSlotIsKeptForThePause) {
  pc.setMode(platform::Mode::Graphics);
  host.keyAt(0.0005, charKey('a'));
  for (int i = 0; i < 10; ++i) {
    platform::setPixel(pc.memory, i, 0, 3);
    pausekey(1);
  }
  // Ten frames at most 150 a second, the key taken by the second pause.
  EXPECT_GE(host.now(), 9 * platform::Machine::kFrameInterval);
  EXPECT_EQ(pc.look(), "");
  EXPECT_EQ(host.presents, 10);
}

TEST_F(Program, ALabelIsKeptWhenAFailureUnwindsAndRestoredOnReturn) {
  state.erl = 51;
  { Procedure inner(101); }
  EXPECT_EQ(state.erl, 51);
  try {
    Procedure inner(920);
    label(9000);
    platform::raiseError(63);
  } catch (const platform::RunError&) {
  }
  EXPECT_EQ(state.erl, 9000);
}

TEST_F(Program, MenuTitlesAndLetters) {
  loadtables();
  EXPECT_EQ(utf8(menutext[1]), "Гемограмма");
  EXPECT_EQ(utf8(menutext[15]), "Гемодинамика, сократимость сердца");
  EXPECT_EQ(menutext[15].size(), 33u);
  EXPECT_EQ(utf8(menutext[16]), "Выход в систему");
  EXPECT_TRUE(menutext[0].empty());
  std::size_t longest = 0;
  for (int i = 1; i <= 16; ++i) {
    longest = std::max(longest, menutext[i].size());
    EXPECT_NE(menutext[i].front(), ' ');
    EXPECT_NE(menutext[i].back(), ' ');
  }
  EXPECT_EQ(longest, 33u);
  EXPECT_EQ(letters[1] + letters[2] + letters[3] + letters[4], "RUNA");
}

bool onQuarterGrid(float v) { return std::floor(v * 4) == v * 4; }

TEST_F(Program, TheFarewellCurveKeepsEveryConstraint) {
  loadtables();
  const std::pair<float, float> head[] = {{31, 18}, {30.5f, 17}, {30, 16}, {30, 15}, {30.5f, 14.5f}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(curvex[i], head[i - 1].first) << i;
    EXPECT_EQ(curvey[i], head[i - 1].second) << i;
  }
  const std::pair<float, float> tail[] = {{84, 22.5f}, {85, 22.5f}, {86, 22}};
  for (int i = 246; i <= 248; ++i) {
    EXPECT_EQ(curvex[i], tail[i - 246].first) << i;
    EXPECT_EQ(curvey[i], tail[i - 246].second) << i;
  }
  int offGrid = 0, offGridAt = 0;
  for (int i = 1; i <= 248; ++i) {
    EXPECT_GE(curvex[i], 7.5f) << i;
    EXPECT_LE(curvex[i], 86.0f) << i;
    EXPECT_GE(curvey[i], 10.0f) << i;
    EXPECT_LE(curvey[i], 31.25f) << i;
    EXPECT_TRUE(onQuarterGrid(curvex[i])) << i;
    if (i < 248) {
      EXPECT_LT(curvex[i], 86.0f) << "the stroke ends at its right-most point, " << i;
    }
    if (!onQuarterGrid(curvey[i])) {
      ++offGrid;
      offGridAt = offGridAt ? offGridAt : i;
    }
    if (i > 1) {
      const double d = std::hypot(curvex[i] - curvex[i - 1], curvey[i] - curvey[i - 1]);
      EXPECT_GE(d, 0.5) << i;
      EXPECT_LE(d, 1.81) << i;
    }
  }
  ASSERT_EQ(offGrid, 2);
  EXPECT_EQ(curvey[offGridAt], 21.4f);
  EXPECT_EQ(curvey[offGridAt + 1], 21.7f);
}

TEST_F(Program, CreditCodesArePrintableAndReadAsCredits) {
  loadtables();
  for (int r = 1; r <= 3; ++r)
    for (int k = 1; k <= 45; ++k) {
      EXPECT_GE(creditcodes[r][k], 32) << r << "," << k;
      EXPECT_LE(creditcodes[r][k], 239) << r << "," << k;
      EXPECT_EQ(creditcodes[r][k], std::floor(creditcodes[r][k]));
    }
  auto line = [](int r, int from, int to) {
    std::string s;
    for (int k = from; k <= to; ++k) s += static_cast<char>(rnd(creditcodes[r][k]));
    return utf8(s);
  };
  EXPECT_EQ(line(1, 1, 45), "Составители: кафедра клинической лабораторной");
  EXPECT_EQ(line(3, 32, 44), "диагностики  ");
}

TEST_F(Program, StartUpSetsKeysColoursAndTables) {
  host.keyAt(0, charKey('x'));  // past the intro
  host.keyOnWait(charKey(' '));  // the credits
  host.keyOnWait(charKey(27));   // leave the menu
  host.keyOnWait(charKey(' '));  // the farewell
  EXPECT_EQ(run(host), 0);
  EXPECT_EQ(kesc, "\x1b");
  EXPECT_EQ(kenter, "\r");
  const std::pair<std::string*, int> extended[] = {{&khome, 71}, {&kend, 79}, {&kpgup, 73},
                                                   {&kpgdn, 81}, {&kup, 72},  {&kdown, 80},
                                                   {&kf1, 219},  {&kf9, 227}, {&kf10, 247}};
  for (auto [key, code] : extended) {
    ASSERT_EQ(key->size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>((*key)[0]), code);
  }
  EXPECT_EQ(pole, 7);
  EXPECT_EQ(bord, 5);
  EXPECT_EQ(bukva, 1);
  EXPECT_EQ(ekran, 3);
  EXPECT_EQ(curvex[248], 86);
  EXPECT_EQ(curvey[1], 18);
}

}  // namespace
