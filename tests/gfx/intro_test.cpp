// The opening picture, run on the headless host: what it draws, sounds and
// does with keys.
#include <gtest/gtest.h>

#include <string>

#include "app/procedures.h"
#include "app/state.h"
#include "app/text.h"
#include "pictures.h"
#include "pc/graphics.h"
#include "pc/run_error.h"
#include "tests/gfx/pixel_box.h"

namespace {

using namespace runa;
using platform::charKey;
using platform::DisplayMemory;

// A pause of 2000 passes lasts half a second, one of 4000 a second.
constexpr double kShortPause = 0.5, kLongPause = 1.0;
constexpr int kDiscX[] = {108, 140, 172, 204};

using gfxtest::Box;
using gfxtest::boxOf;

bool cellShows(const DisplayMemory& m, int row, int column, std::uint8_t code) {
  const auto cell = platform::readCell(m, row, column);
  if (!cell.matches) return false;
  if (code == ' ') return cell.codes.empty();
  return cell.colour == 3 && std::find(cell.codes.begin(), cell.codes.end(), code) != cell.codes.end();
}

bool blankCell(const DisplayMemory& m, int row, int column) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (platform::getPixel(m, (column - 1) * 8 + x, (row - 1) * 8 + y) != 0) return false;
  return true;
}

// The letter cells lie in their discs: white glyph on black, cyan around.
void expectLetterInDisc(const DisplayMemory& m, int i) {
  const int x0 = 32 * i + 72, column = 4 * i + 10;  // cell x 104.., 136.., ...
  const std::uint8_t letter = static_cast<std::uint8_t>("RUNA"[i - 1]);
  const auto& rows = platform::glyphRows(letter);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(platform::getPixel(m, x0 + x, 96 + y), rows[static_cast<std::size_t>(y)] >> (7 - x) & 1 ? 3 : 0)
          << "letter " << i;
  EXPECT_TRUE(cellShows(m, 13, column, letter));
  for (int k = -1; k <= 8; ++k) {
    EXPECT_EQ(platform::getPixel(m, x0 - 1, 96 + k), 1) << "left of letter " << i;
    EXPECT_EQ(platform::getPixel(m, x0 + 8, 96 + k), 1) << "right of letter " << i;
    EXPECT_EQ(platform::getPixel(m, x0 + k, 95), 1) << "above letter " << i;
    EXPECT_EQ(platform::getPixel(m, x0 + k, 104), 1) << "below letter " << i;
  }
}

void expectDisc(const DisplayMemory& m, int i) {
  const int cx = kDiscX[i - 1];
  EXPECT_EQ(boxOf(m, 1, cx - 14, 86, cx + 14, 114), (Box{cx - 10, 92, cx + 10, 108})) << "disc " << i;
  for (int y = 92; y <= 108; ++y)
    for (int x = cx - 10; x <= cx + 10; ++x) {
      const double dx = (x - cx) / 10.0, dy = (y - 100) / 8.0;
      const bool inLetter = x >= cx - 4 && x <= cx + 3 && y >= 96 && y <= 103;
      if (dx * dx + dy * dy <= 0.8 && !inLetter) {
        EXPECT_EQ(platform::getPixel(m, x, y), 1) << "disc " << i << " at " << x << "," << y;
      }
    }
}

void expectText(const DisplayMemory& m, int row, int column, const std::string& utf8) {
  const std::string text = dos(utf8);
  for (std::size_t i = 0; i < text.size(); ++i)
    EXPECT_TRUE(cellShows(m, row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i])))
        << utf8 << " character " << i;
}

class Intro : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    loadtables();
    keyin = "before";
  }
  platform::HeadlessHost host;
};

TEST_F(Intro, DrawsTheWholePictureAndWaitsForAKey) {
  host.keyOnWait(charKey('x'));
  intro();
  EXPECT_EQ(keyin, "x");
  EXPECT_EQ(pc.mode, platform::Mode::Graphics);
  const auto& shown = gfxtest::lastKeyWait(host);
  EXPECT_EQ(shown.mode, platform::Mode::Graphics);
  const DisplayMemory& m = shown.memory;
  for (int i = 1; i <= 4; ++i) {
    expectDisc(m, i);
    expectLetterInDisc(m, i);
  }
  expectText(m, 15, 5, "Справочно-информационная система");
  expectText(m, 17, 15, "Version 2.00");
  expectText(m, 5, 9, "Лабораторные показатели");
  expectText(m, 23, 4, "Для начала работы нажмите клавишу");
  // The third caption fills the 23 cells its ellipse is laid out for, the
  // fourth the 33 of its frame.
  const auto whiteIn = [&](int row, int column) {
    int n = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) n += platform::getPixel(m, (column - 1) * 8 + x, (row - 1) * 8 + y) == 3;
    return n;
  };
  EXPECT_GT(whiteIn(5, 31), 0);
  EXPECT_EQ(whiteIn(5, 32), 0);
  EXPECT_GT(whiteIn(23, 36), 0);
  EXPECT_EQ(whiteIn(23, 37), 0);
  // The cyan ellipse about the captions, apart from the discs.
  Box cyan;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (platform::getPixel(m, x, y) == 1 && !(y >= 90 && y <= 110 && x >= 96 && x <= 216))
        cyan = {std::min(cyan.x0, x), std::min(cyan.y0, y), std::max(cyan.x1, x), std::max(cyan.y1, y)};
  EXPECT_EQ(cyan, (Box{29, 71, 291, 149}));
  // The magenta ellipse about the third caption, the frame about the fourth.
  EXPECT_EQ(boxOf(m, 2, 0, 0, 319, 100), (Box{57, 15, 257, 55}));
  EXPECT_EQ(boxOf(m, 2, 0, 101, 319, 199), (Box{10, 167, 300, 190}));
  for (int x = 10; x <= 300; ++x) {
    EXPECT_EQ(platform::getPixel(m, x, 167), 2);
    EXPECT_EQ(platform::getPixel(m, x, 190), 2);
  }
  for (int y = 167; y <= 190; ++y) {
    EXPECT_EQ(platform::getPixel(m, 10, y), 2);
    EXPECT_EQ(platform::getPixel(m, 300, y), 2);
  }
  EXPECT_EQ(platform::getPixel(m, 11, 168), 0);  // only a frame
  // About eight seconds: the letters' pauses, then four long ones.
  EXPECT_NEAR(shown.time, 8 * kShortPause + 4 * kLongPause, 0.1);
}

TEST_F(Intro, EachLetterSoundsTwoShortHighTones) {
  host.keyOnWait(charKey('x'));
  intro();
  ASSERT_EQ(host.sounds.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    const auto& first = host.sounds[static_cast<std::size_t>(2 * i)];
    const auto& second = host.sounds[static_cast<std::size_t>(2 * i + 1)];
    EXPECT_FALSE(first.beep);
    EXPECT_EQ(first.frequency, 4000);
    EXPECT_NEAR(first.seconds, 0.2 / 18.2, 1e-6);
    EXPECT_FALSE(second.beep);
    EXPECT_EQ(second.frequency, 8000);
    EXPECT_NEAR(second.seconds, 0.1 / 18.2, 1e-6);
    EXPECT_NEAR(first.time, 2 * i * kShortPause, 0.05);
    EXPECT_NEAR(second.time, (2 * i + 1) * kShortPause, 0.05);
  }
}

TEST_F(Intro, AKeyWaitingAtTheStartEndsItBeforeAnythingIsDrawn) {
  const DisplayMemory before = pc.memory;
  host.keyAt(0, charKey('q'));
  intro();
  EXPECT_EQ(pc.mode, platform::Mode::Text);
  EXPECT_EQ(pc.memory.bytes, before.bytes);
  EXPECT_TRUE(host.sounds.empty());
  EXPECT_TRUE(pc.keyboard.empty());  // taken and dropped
  EXPECT_EQ(keyin, "before");
}

TEST_F(Intro, AKeyWaitingBeforeTheSecondLetterLeavesOneDiscAndItsLetter) {
  // The first key ends the last pause of letter 1, the second is found by
  // the check before letter 2.
  host.keyAt(3 * kShortPause / 2, charKey('a'));
  host.keyAt(3 * kShortPause / 2, charKey('b'));
  intro();
  EXPECT_EQ(pc.mode, platform::Mode::Graphics);
  expectDisc(pc.memory, 1);
  expectLetterInDisc(pc.memory, 1);
  EXPECT_EQ(boxOf(pc.memory, 1, 0, 0, 319, 199), (Box{98, 92, 118, 108}));
  const Box white = boxOf(pc.memory, 3, 0, 0, 319, 199);  // the glyph's own extent
  EXPECT_GE(white.x0, 104);
  EXPECT_LE(white.x1, 111);
  EXPECT_EQ(boxOf(pc.memory, 2, 0, 0, 319, 199), Box{});
  EXPECT_EQ(host.sounds.size(), 2u);
  EXPECT_TRUE(pc.keyboard.empty());
  EXPECT_EQ(keyin, "before");
}

TEST_F(Intro, ASingleKeyInAPauseOnlyShortensThatPause) {
  host.keyAt(0.1, charKey('a'));
  host.keyOnWait(charKey('z'));
  intro();
  ASSERT_EQ(host.sounds.size(), 8u);
  // The letter and its second tone follow at once; the rest keeps its pace.
  EXPECT_NEAR(host.sounds[1].time, 0.1, 0.02);
  EXPECT_NEAR(host.sounds[2].time, 0.1 + kShortPause, 0.05);
  EXPECT_EQ(keyin, "z");
  const auto& m = gfxtest::lastKeyWait(host).memory;
  for (int i = 1; i <= 4; ++i) expectLetterInDisc(m, i);
  expectText(m, 23, 4, "Для начала работы нажмите клавишу");
}

TEST_F(Intro, TwoKeysInThePauseAfterTheLettersEndItBeforeTheCaptions) {
  const double inPause = 8 * kShortPause + kLongPause / 2;
  host.keyAt(inPause, charKey('a'));
  host.keyAt(inPause, charKey('b'));
  intro();
  EXPECT_NEAR(host.now(), inPause, 1e-9);
  for (int i = 1; i <= 4; ++i) {
    expectDisc(pc.memory, i);
    expectLetterInDisc(pc.memory, i);
  }
  for (const int row : {5, 15, 17, 23})
    for (int column = 1; column <= 40; ++column) EXPECT_TRUE(blankCell(pc.memory, row, column)) << row << "," << column;
  EXPECT_EQ(boxOf(pc.memory, 1, 0, 0, 319, 199), (Box{98, 92, 214, 108}));  // the discs alone
  EXPECT_EQ(boxOf(pc.memory, 2, 0, 0, 319, 199), Box{});
  EXPECT_EQ(keyin, "before");
}

TEST_F(Intro, AKeyInTheLastPauseEndsItAndTheFinalWaitWantsAnother) {
  host.keyAt(8 * kShortPause + 3 * kLongPause + kLongPause / 2, charKey('a'));
  host.keyOnWait(charKey('b'));
  intro();
  EXPECT_EQ(keyin, "b");
  EXPECT_EQ(host.keysLeft(), 0u);
  EXPECT_NEAR(gfxtest::lastKeyWait(host).time, 8 * kShortPause + 3 * kLongPause + kLongPause / 2, 1e-9);
}

TEST_F(Intro, AFailureInItsStepsCarriesItsLineLabel) {
  // Without a keyboard the very first check fails.
  pc.host = nullptr;
  EXPECT_THROW(intro(), platform::RunError);
  pc.host = &host;
  EXPECT_EQ(state.erl, 5);
}

}  // namespace
