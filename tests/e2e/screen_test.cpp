// The main menu as the user's terminal shows it.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "harness.h"
#include "hosts/headless/headless_host.h"
#include "pc/machine.h"
#include "screens.h"
#include "tests/support/pc_screen.h"
#include "tests/support/build_tree.h"
#include "key_bytes.h"

namespace e2e {
namespace {



// The program's own main screen: the same program run on the headless
// host, its display memory at the menu's first wait for a key.
platform::DisplayMemory menuMemory() {
  platform::HeadlessHost host;
  for (int i = 0; i < 8; ++i) host.keyOnWait(platform::charKey(i == 2 ? 27 : ' '));
  try {
    runa::run(host, runatest::dataDir());
  } catch (const platform::Starved&) {
  }
  for (const auto& s : host.snapshots) {
    if (!s.forKey || s.mode != platform::Mode::Text) continue;
    std::u32string row4;
    for (int k = 1; k <= 80; ++k) row4 += runatest::kPcScreen.glyph(s.memory.character(4, k));
    if (row4.find(U"СПРАВОЧНАЯ") != std::u32string::npos) return s.memory;
  }
  ADD_FAILURE() << "the headless run never showed the main menu";
  return {};
}

std::string dateOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%d-%m-%Y", &tm);
  return text;
}

// Compares the 80 x 25 screen standing at (top, left) of the terminal with
// display memory, read through the tests' own code page: every glyph,
// every background, and the foreground of every cell that shows one. The date and time fields are left to the
// caller, as they differ between two runs.
void expectShows(const Terminal& t, const platform::DisplayMemory& memory, int top = 0, int left = 0) {
  int mismatches = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int k = 1; k <= 80; ++k) {
      if (clockField(r, k)) continue;
      const ShownCell shown = t.cell(top + r - 1, left + k - 1);
      const char32_t glyph = runatest::kPcScreen.glyph(memory.character(r, k));
      const int attribute = memory.attribute(r, k);
      const bool same = shown.glyph == glyph && shown.background == ((attribute >> 4) & 7) &&
                        (blank(glyph) || shown.foreground == (attribute & 15));
      if (!same && ++mismatches <= 10)
        ADD_FAILURE() << "cell (" << r << ", " << k << ") shows U+" << std::hex << static_cast<unsigned>(shown.glyph)
                      << std::dec << " " << shown.foreground << " on " << shown.background << ", memory holds U+"
                      << std::hex << static_cast<unsigned>(glyph) << std::dec << " " << (attribute & 15) << " on "
                      << ((attribute >> 4) & 7);
    }
  }
  EXPECT_EQ(mismatches, 0) << t.dump();
}

struct Painted {
  int row, column;  // from 1
  const char* text;
  int foreground, background;
};

// A few cells of the main screen straight from what it must look like.
const Painted kMainScreen[] = {
    {1, 1, "  Дата: ", 4, 2},
    {1, 62, "  Время: ", 4, 2},
    {3, 16, "╔═══", 0, 5},
    {4, 19, "        СПРАВОЧНАЯ  СИСТЕМА  =RUNA=        ", 15, 5},
    {5, 61, "═══╝ ", 0, 5},
    {7, 24, "Гемограмма", 7, 1},
    {8, 24, "Белки крови", 1, 7},
    {22, 24, "Выход в систему", 1, 7},
    {6, 22, "╔", 5, 7},
    {23, 58, "╝", 5, 7},
    {8, 59, "█", 0, 3},
    {24, 23, "████████████████████████████████████", 0, 3},
    {25, 1, "↑/↓", 14, 1},
    {25, 4, "-вверх/вниз", 3, 1},
    {25, 16, "Home/End", 14, 1},
    {25, 38, "Enter", 14, 1},
    {25, 50, "Esc/F10", 14, 1},
    {25, 64, "F1", 14, 1},
    {25, 66, "-Help", 3, 1},
};

void expectPainted(const Terminal& t, const Painted& p) {
  const std::u32string text = fromUtf8(p.text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const ShownCell c = t.cell(p.row - 1, p.column - 1 + static_cast<int>(i));
    EXPECT_EQ(c.glyph, text[i]) << "at (" << p.row << ", " << p.column + i << ")";
    if (!blank(text[i])) {
      EXPECT_EQ(c.foreground, p.foreground) << "at (" << p.row << ", " << p.column + i << ")";
    }
    EXPECT_EQ(c.background, p.background) << "at (" << p.row << ", " << p.column + i << ")";
  }
}

TEST(MainScreen, ShownCellForCellOnXterm256) {
  const platform::DisplayMemory expected = menuMemory();
  const std::time_t before = std::time(nullptr);
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const std::time_t after = std::time(nullptr);
  expectShows(t, expected);
  for (const Painted& p : kMainScreen) expectPainted(t, p);
  // Date and time of the moment the screen was drawn.
  const std::string date = utf8(t.row(0).substr(8, 10));
  EXPECT_TRUE(date == dateOf(before) || date == dateOf(after)) << date;
  const std::string time = utf8(t.row(0).substr(70, 8));
  ASSERT_EQ(time.size(), 8u);
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) EXPECT_TRUE(time[i] >= '0' && time[i] <= '9') << time;
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  // The program's screen is its own: the alternate screen, no cursor.
  EXPECT_TRUE(t.alternateScreen());
  EXPECT_FALSE(t.cursorVisible());
}

TEST(MainScreen, ShownAlikeOnEightAndSixteenColours) {
  const platform::DisplayMemory expected = menuMemory();
  const struct {
    const char* type;
    Palette palette;
  } kTerminals[] = {{"xterm", Palette::Ansi8}, {"linux", Palette::Ansi8}, {"xterm-16color", Palette::Ansi16},
                    {"screen", Palette::Ansi8}, {"tmux-256color", Palette::Colours256}};
  for (const auto& kind : kTerminals) {
    SCOPED_TRACE(kind.type);
    TerminalOptions options;
    options.type = kind.type;
    options.palette = kind.palette;
    Terminal t(options);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    expectShows(t, expected);
    for (const Painted& p : kMainScreen) expectPainted(t, p);
  }
}

TEST(MainScreen, BarMoveRedrawsTheTwoRows) {
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  ASSERT_EQ(barEntry(t), 1);
  t.send(kDown);
  ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 2; })) << t.dump();
  expectPainted(t, {7, 24, "Гемограмма", 1, 7});
  expectPainted(t, {8, 24, "Белки крови", 7, 1});
  expectPainted(t, {8, 23, " ", 7, 1});
  expectPainted(t, {8, 57, " ", 7, 1});
  expectPainted(t, {7, 23, " ", 1, 7});
}

TEST(MainScreen, HelpOverTheMenuAndBackRestoresEveryCell) {
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send(kDown);
  ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 2; }));
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  std::vector<ShownCell> before;
  for (int r = 0; r < 25; ++r)
    for (int k = 0; k < 80; ++k) before.push_back(t.cell(r, k));

  t.send(kF1);
  ASSERT_TRUE(t.waitForText(U"-движение по тексту")) << t.dump();
  EXPECT_FALSE(t.contains(U"-вверх/вниз"));
  t.send(kEsc);
  ASSERT_TRUE(t.waitForText(U"-вверх/вниз")) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  int differing = 0;
  for (int r = 0; r < 25; ++r)
    for (int k = 0; k < 80; ++k) {
      const ShownCell& was = before[static_cast<std::size_t>(r * 80 + k)];
      const ShownCell now = t.cell(r, k);
      if (now.glyph != was.glyph || now.background != was.background ||
          (!blank(now.glyph) && now.foreground != was.foreground))
        ++differing;
    }
  EXPECT_EQ(differing, 0) << t.dump();
  EXPECT_EQ(barEntry(t), 2);
}

TEST(MainScreen, TooSmallTerminalGetsOneLineUntilItFits) {
  TerminalOptions options;
  options.columns = 60;
  options.rows = 20;
  Terminal t(options);
  // Through the opening picture (shown at this size too) to the text screens.
  bool notice = false;
  for (const double until = seconds() + kPatience; !notice && seconds() < until;) {
    t.send(" ");
    notice = t.waitForText(U"80x25", 1);
  }
  ASSERT_TRUE(notice) << t.dump();
  const auto at = t.find(U"80x25");
  ASSERT_TRUE(at);
  EXPECT_TRUE(t.contains(U"60x20")) << t.dump();
  int rowsWithText = 0;
  for (int r = 0; r < t.rows(); ++r) {
    bool any = false;
    for (char32_t ch : t.row(r)) any = any || !blank(ch);
    rowsWithText += any ? 1 : 0;
  }
  EXPECT_EQ(rowsWithText, 1) << t.dump();

  // Large enough again: the screen is back at once, centred.
  t.resize(100, 30);
  ASSERT_TRUE(t.waitUntil([&] { return t.contains(U"Когда прочтете") || t.contains(U"=RUNA="); })) << t.dump();
  EXPECT_FALSE(t.contains(U"80x25"));
  if (t.contains(U"Когда прочтете")) {
    t.send(" ");
    ASSERT_TRUE(t.waitForText(U"=RUNA=")) << t.dump();
  }
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const auto title = t.find(U"СПРАВОЧНАЯ  СИСТЕМА  =RUNA=");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->first, 2 + 3);
  EXPECT_EQ(title->second, 10 + 26);
  EXPECT_EQ(barEntry(t, 2, 10), 1);
  // The margins are the PC's black border.
  EXPECT_EQ(t.cell(0, 0).background, 0);
  EXPECT_EQ(t.cell(29, 99).background, 0);
  expectShows(t, menuMemory(), 2, 10);

  // And smaller again: the notice, with the new size.
  t.resize(70, 24);
  ASSERT_TRUE(t.waitForText(U"70x24")) << t.dump();
  EXPECT_FALSE(t.contains(U"=RUNA="));
}

// The opening picture in a terminal smaller than the text screen shows its
// letters and captions as characters, readable, as at 80 x 25; a terminal
// too small for that shows the text screens' one-line notice instead, and
// the picture again once it is large enough.
TEST(OpeningPicture, ItsTextIsReadableWhereverItIsShown) {
  const auto waits = headlessKeyWaits({platform::charKey(' ')});
  ASSERT_FALSE(waits.empty());
  const platform::Snapshot& complete = waits[0];
  ASSERT_EQ(complete.mode, platform::Mode::Graphics);
  TerminalOptions options;
  options.columns = 60;
  options.rows = 20;
  options.program = runatest::built("runa-fastclock");
  Terminal t(options);
  const auto readable = [&] {
    for (const char32_t* caption : {U"Лабораторные показатели", U"Справочно-информационная система", U"Version 2.00",
                                    U"Для начала работы нажмите клавишу"})
      if (!t.contains(caption)) return false;
    const auto r = t.find(U"R");
    if (!r) return false;
    const std::u32string row = t.row(r->first);
    const auto u = row.find(U'U', r->second), n = row.find(U'N', u), a = row.find(U'A', n);
    return u != std::u32string::npos && n != std::u32string::npos && a != std::u32string::npos;
  };
  for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{39, 14}, std::pair{40, 15}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    if (columns != t.columns() || rows != t.rows()) t.resize(columns, rows);
    const bool shown = t.waitUntil([&] { return differingCells(t, complete) == 0; });
    std::string report;
    if (!shown) differingCells(t, complete, &report);
    ASSERT_TRUE(shown) << report;
    if (columns >= 40) {
      EXPECT_TRUE(readable()) << t.dump();
    } else {
      // As much of the notice as the width holds.
      EXPECT_TRUE(t.contains(U"Нужен терминал не меньше 80x25")) << t.dump();
      EXPECT_FALSE(t.contains(U"R")) << t.dump();
    }
  }
}

// A data file is text from outside: a lecture line full of control bytes
// shows their glyphs and never reaches the terminal as codes that would
// clear it, ring it, retitle it or change its colours.
TEST(MainScreen, ControlBytesInATopicShowAsGlyphs) {
  Terminal t;
  const std::string hostile = "\x1b[2J\x1b]0;X\x07\x1b[31m\x0e\x1b(0q\x18\x9b\x7f\x08\r\n";
  {
    // Topic 1 starts at record 1 of the lecture file: overwrite record 2.
    std::fstream lecture(t.directory() / "runalect.dat", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(lecture);
    lecture.seekp(71);
    lecture.write(hostile.data(), static_cast<std::streamsize>(hostile.size()));
  }
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const int bells = t.bells();
  t.send("\r");
  ASSERT_TRUE(t.waitForText(U"-печать")) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  std::u32string expected;
  for (const char ch : hostile) expected += runatest::kPcScreen.glyph(static_cast<std::uint8_t>(ch));
  const auto at = t.find(expected);
  ASSERT_TRUE(at) << t.dump();
  EXPECT_EQ(at->first, 3);  // the second line of the window
  EXPECT_EQ(t.bells(), bells);
  EXPECT_TRUE(t.alternateScreen());
  // Everything else of the viewer stands as drawn.
  EXPECT_TRUE(t.contains(U"-движение по тексту"));
  EXPECT_EQ(t.cell(at->first, at->second).background, 7);
}

}  // namespace
}  // namespace e2e
