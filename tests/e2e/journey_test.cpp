// Whole journeys through the program in the terminal, read back at every
// step and compared with what the same program draws on the headless host.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "screens.h"
#include "tests/support/pc_screen.h"
#include "tests/support/build_tree.h"
#include "key_bytes.h"

namespace e2e {
namespace {

using platform::charKey;
using platform::extendedKey;
using platform::functionKey;


// Waits until the terminal shows `expected` cell for cell; fails with the
// differences when it does not within the time.
void expectScreen(Terminal& t, const platform::Snapshot& expected, const char* step) {
  SCOPED_TRACE(step);
  const bool shown = t.waitUntil([&] { return differingCells(t, expected) == 0; }, 15);
  std::string report;
  if (!shown) differingCells(t, expected, &report);
  ASSERT_TRUE(shown) << report;
  // Nothing more arrives that would spoil it: the program stands at its
  // wait for the next key with the screen as it should be.
  ASSERT_TRUE(t.waitForKeyWait()) << "no wait for a key came\n" << t.dump();
  ASSERT_EQ(differingCells(t, expected, &report), 0) << report;
}

// Whether the terminal shows, somewhere, the text of one row of the
// graphics screen's text cells (columns `from`..`to`) as characters. A
// glyph may stand for several characters (Latin A and Cyrillic А): any of
// them will do.
bool showsCaption(const Terminal& t, const platform::DisplayMemory& m, int row, int from, int to) {
  std::vector<std::vector<char32_t>> allowed;
  for (int column = from; column <= to; ++column) {
    const auto cell = platform::readCell(m, row, column);
    std::vector<char32_t> glyphs;
    if (cell.matches && cell.codes.empty()) glyphs.push_back(U' ');
    if (cell.matches)
      for (const auto code : cell.codes) glyphs.push_back(runatest::kPcScreen.glyph(code));
    allowed.push_back(glyphs);
  }
  for (int r = 0; r < t.rows(); ++r) {
    const std::u32string line = t.row(r);
    for (std::size_t at = 0; at + allowed.size() <= line.size(); ++at) {
      bool all = true;
      for (std::size_t i = 0; i < allowed.size() && all; ++i)
        all = std::find(allowed[i].begin(), allowed[i].end(), line[at + i]) != allowed[i].end();
      if (all) return true;
    }
  }
  return false;
}

// The columns of a row of graphics text cells that hold glyphs.
std::pair<int, int> textSpan(const platform::DisplayMemory& m, int row) {
  int from = 0, to = 0;
  for (int column = 1; column <= platform::kGraphicsTextColumns; ++column) {
    const auto cell = platform::readCell(m, row, column);
    if (cell.exact && !cell.codes.empty()) {
      if (from == 0) from = column;
      to = column;
    }
  }
  return {from, to};
}

TEST(Journey, ATopicPagedWithHelpOverItAndBackShowsEachStepAsDrawn) {
  // Two keys for the opening picture and the credits, then the journey.
  const std::vector<platform::KeyEvent> keys = {charKey(' '),          charKey(' '),      charKey(13),
                                                extendedKey(platform::scan::kPgDn), functionKey(1), charKey(27),
                                                charKey(27)};
  const auto waits = headlessKeyWaits(keys);
  // The opening picture, the credits, the menu, the topic, its second
  // page, the help, the topic again, the menu again.
  ASSERT_EQ(waits.size(), keys.size() + 1);

  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[2], "the main menu"));
  t.send(kEnter);
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[3], "the first topic"));
  t.send(kPgDn);
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[4], "PgDn"));
  t.send(kF1);
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[5], "F1: the viewer's help"));
  t.send(kEsc);
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[6], "Esc: the topic at the same view"));
  t.send(kEsc);
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[7], "Esc: the menu, the bar where it was"));
}

TEST(Journey, TheIntroReadsAsTextThenGivesWayToTheCreditsMenuAndFarewell) {
  const auto waits = headlessKeyWaits({charKey(' '), charKey(' '), charKey(27), charKey(' ')});
  // The opening picture's last frame, the credits, the menu, the farewell.
  ASSERT_GE(waits.size(), 4u);
  ASSERT_EQ(waits[0].mode, platform::Mode::Graphics);
  ASSERT_EQ(waits[3].mode, platform::Mode::Graphics);

  // The build whose clock runs eight times fast: the picture's seconds go
  // by in an eighth.
  TerminalOptions options;
  options.program = runatest::built("runa-fastclock");
  Terminal t(options);
  // No key: the opening picture draws itself to its end.
  ASSERT_TRUE(t.waitForText(U"Version 2.00", 30)) << t.dump();
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[0], "the opening picture's last frame"));
  // Its captions stand in the terminal as characters, not as blocks.
  const std::vector<int> captionRows = {5, 15, 17, 23};
  for (const int row : captionRows) {
    const auto [from, to] = textSpan(waits[0].memory, row);
    ASSERT_GE(to - from, 10) << "row " << row;
    EXPECT_TRUE(showsCaption(t, waits[0].memory, row, from, to)) << "caption of row " << row << "\n" << t.dump();
  }
  EXPECT_TRUE(t.contains(U"Справочно-информационная система")) << t.dump();

  // The last pause (a second, an eighth on this clock) ends before the
  // picture takes its key: the key goes once the program waits for one.
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  t.send(" ");
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[1], "the credits"));
  EXPECT_TRUE(t.contains(U"Когда прочтете, нажмите любую клавишу !"));
  t.send(" ");
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[2], "the main menu"));
  t.send(kEsc);
  ASSERT_NO_FATAL_FAILURE(expectScreen(t, waits[3], "the farewell picture, drawn to its end"));
  EXPECT_FALSE(t.contains(U"=RUNA="));
  // The picture waits for its key; the key ends the run normally.
  ASSERT_FALSE(t.waitExit(0.3)) << "ended before the key";
  t.send(" ");
  const auto status = t.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expectRestored(t);
}

}  // namespace
}  // namespace e2e
