// The main menu on the headless host: its exact screen, the bar, the keys
// that beep, the help over a saved screen, a topic and back, and every way
// out of the program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/procedures.h"
#include "app/run.h"
#include "app/state.h"
#include "hosts/headless/headless_host.h"
#include "pc/keyboard.h"
#include "pc/run_error.h"
#include "tests/ui/screen.h"
#include "tests/support/menu_titles.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace runa;
using platform::charKey;
using platform::extendedKey;
using platform::functionKey;
using platform::KeyEvent;
using screentest::attr;
using screentest::Page;
using screentest::samePage;
namespace scan = platform::scan;

const KeyEvent kEsc = charKey(27), kEnter = charKey(13), kDown = extendedKey(scan::kDown),
               kUp = extendedKey(scan::kUp), kHome = extendedKey(scan::kHome), kEnd = extendedKey(scan::kEnd),
               kPgUp = extendedKey(scan::kPgUp), kPgDn = extendedKey(scan::kPgDn);

// A directory of small data files: topic k is lecture lines 30k - 29 ..
// 30k - 5, each line and help record saying which record it is.
class DataDir {
 public:
  DataDir() {
    std::ofstream index(dir_ / "runabaza.dat", std::ios::binary);
    for (int k = 1; k <= 15; ++k) {
      char record[16];
      std::snprintf(record, sizeof record, "%4d%4d\r\n", 30 * k - 29, 30 * k - 5);
      index << record;
    }
    writeText("runalect.dat", "lecture", 450);
    writeText("runahelp.dat", "help", 80);
  }
  const std::filesystem::path& path() const { return dir_.path(); }

  static std::string line(const std::string& what, int record) {
    std::string s = what + " record " + std::to_string(record);
    s.resize(69, ' ');
    return s;
  }

 private:
  void writeText(const char* name, const std::string& what, int records) {
    std::ofstream out(dir_ / name, std::ios::binary);
    for (int k = 1; k <= records; ++k) out << line(what, k) << "\r\n";
  }
  runatest::TempDir dir_{"runa-menu"};
};

using runatest::kMenuTitles;

// The whole main screen with the menu, written out cell by cell.
Page mainScreen(const std::string& date, const std::string& time, int barEntry) {
  const int screen = attr(1, 3);
  Page p(' ', screen);
  p.paint(1, 1, "  Дата: " + date + "  ", attr(4, 2));
  p.paint(1, 62, "  Время: " + time + "  ", attr(4, 2));
  p.paint(3, 15, " ╔═══════════════════════════════════════════════╗ ", attr(0, 5));
  p.paint(4, 15, " ║                                               ║ ", attr(0, 5));
  p.paint(4, 19, "        СПРАВОЧНАЯ  СИСТЕМА  =RUNA=        ", attr(15, 5));
  p.paint(5, 15, " ╚═══════════════════════════════════════════════╝ ", attr(0, 5));
  // The window: frame, rows, bar, shadow.
  const int frame = attr(5, 7);
  p.paint(6, 22, "╔", frame).fill(6, 23, 57, "═", frame).paint(6, 58, "╗", frame);
  for (int entry = 1; entry <= 16; ++entry) {
    const int row = 6 + entry;
    const int colours = entry == barEntry ? attr(7, 1) : attr(1, 7);
    p.paint(row, 22, "║", frame).fill(row, 23, 57, " ", colours).paint(row, 24, kMenuTitles[entry - 1], colours);
    p.paint(row, 58, "║", frame);
  }
  p.paint(23, 22, "╚", frame).fill(23, 23, 57, "═", frame).paint(23, 58, "╝", frame);
  for (int row = 7; row <= 23; ++row) p.paint(row, 59, "█", attr(0, 3));
  p.fill(24, 23, 59, "█", attr(0, 3));
  // The legend.
  const int name = attr(14, 1), meaning = attr(3, 1);
  p.fill(25, 1, 80, " ", attr(3, 1));
  p.paint(25, 1, "\x18/\x19", name);
  p.paint(25, 4, "-вверх/вниз", meaning);
  p.paint(25, 16, "Home/End", name);
  p.paint(25, 24, "-сам.верх/низ", meaning);
  p.paint(25, 38, "Enter", name);
  p.paint(25, 43, "-выбор", meaning);
  p.paint(25, 50, "Esc/F10", name);
  p.paint(25, 57, "-выход", meaning);
  p.paint(25, 64, "F1", name);
  p.paint(25, 66, "-Help", meaning);
  return p;
}

class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    state = State{};
    pc.reset(host);
    pc.files.directory = data.path();
    loadtables();
    screentest::startupValues();
  }

  // Runs the menu to its end; a key is left for the farewell picture.
  int runMenu() {
    host.keyOnWait(charKey('x'));
    try {
      mainmenu();
    } catch (const platform::ProgramExit& e) {
      return e.status;
    } catch (const platform::RunError& e) {
      ADD_FAILURE() << "run-time error " << e.number << " at line " << state.erl;
      return -e.number;
    }
    ADD_FAILURE() << "the menu returned";
    return -1;
  }

  // The screens at which the program waited for a key, in text mode.
  std::vector<Page> keyWaits() const {
    std::vector<Page> pages;
    for (const auto& s : host.snapshots)
      if (s.forKey && s.mode == platform::Mode::Text) pages.emplace_back(s.memory);
    return pages;
  }
  const platform::Snapshot& keyWait(std::size_t n) const {
    std::size_t seen = 0;
    for (const auto& s : host.snapshots)
      if (s.forKey && s.mode == platform::Mode::Text && seen++ == n) return s;
    throw std::out_of_range("no such wait");
  }

  int beeps() const {
    return static_cast<int>(std::count_if(host.sounds.begin(), host.sounds.end(),
                                          [](const platform::Sound& s) { return s.beep; }));
  }

  static int barRow(const Page& p) {
    int found = 0;
    for (int row = 7; row <= 22; ++row)
      if (p.at(row, 23) == attr(7, 1)) {
        if (found != 0) return -1;
        found = row;
      }
    return found;
  }

  DataDir data;
  platform::HeadlessHost host;
};

TEST_F(Menu, TheMainScreenCellForCell) {
  host.startTime = {2001, 12, 31, 23, 59, 58};
  host.keyOnWait(kEsc);
  EXPECT_EQ(runMenu(), 0);
  ASSERT_FALSE(keyWaits().empty());
  EXPECT_TRUE(samePage(mainScreen("31-12-2001", "23:59:58", 1), keyWaits()[0]));
}

TEST_F(Menu, TheDateIsDayMonthYear) {
  host.startTime = {1999, 3, 5, 7, 4, 9};
  host.keyOnWait(kEsc);
  runMenu();
  ASSERT_FALSE(keyWaits().empty());
  EXPECT_EQ(keyWaits()[0].text(1, 1, 20), "  Дата: 05-03-1999  ");
  EXPECT_EQ(keyWaits()[0].text(1, 62, 80), "  Время: 07:04:09  ");
}

TEST_F(Menu, TheBarFollowsTheCursorKeysAndStopsAtBothEnds) {
  const struct {
    KeyEvent key;
    int entry;
  } steps[] = {{kUp, 1},  {kDown, 2}, {kDown, 3},  {kEnd, 16}, {kDown, 16}, {kUp, 15},
               {kHome, 1}, {kPgDn, 16}, {kPgUp, 1}, {kDown, 2}, {kPgUp, 1}};
  for (const auto& step : steps) host.keyOnWait(step.key);
  host.keyOnWait(kEsc);
  EXPECT_EQ(runMenu(), 0);
  const auto waits = keyWaits();
  ASSERT_EQ(waits.size(), std::size(steps) + 1);
  EXPECT_EQ(barRow(waits[0]), 7);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(barRow(waits[i + 1]), 6 + steps[i].entry) << "step " << i;
    EXPECT_TRUE(samePage(mainScreen("22-12-2026", "10:30:00", steps[i].entry), waits[i + 1])) << "step " << i;
  }
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(c, 0);
}

TEST_F(Menu, KeysWithoutAMeaningHereBeepOnceEach) {
  const KeyEvent keys[] = {charKey('a'),     charKey('5'),  charKey(' '), charKey(9),
                           charKey(8),       charKey(227),  functionKey(9), functionKey(2),
                           extendedKey(scan::kLeft), extendedKey(scan::kInsert), extendedKey(45)};
  host.keyOnWait(kDown);
  for (const KeyEvent& key : keys) host.keyOnWait(key);
  host.keyOnWait(kEsc);
  EXPECT_EQ(runMenu(), 0);
  EXPECT_EQ(beeps(), static_cast<int>(std::size(keys)));
  const auto waits = keyWaits();
  ASSERT_EQ(waits.size(), std::size(keys) + 2);
  for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_TRUE(samePage(waits[1], waits[i])) << i;
}

TEST_F(Menu, HelpOverTheMenuPutsBackTheScreenAndTheWindow) {
  for (int i = 0; i < 4; ++i) host.keyOnWait(kDown);
  host.keyAt(5, functionKey(1));  // seconds later than the screen was built
  host.keyOnWait(kPgDn);
  host.keyOnWait(charKey('a'));  // beeps inside the help
  host.keyOnWait(kEsc);          // closes the help
  host.keyOnWait(kDown);
  host.keyOnWait(functionKey(10));
  EXPECT_EQ(runMenu(), 0);

  const Page before(keyWait(4).memory);
  const Page helpShown(keyWait(5).memory), helpPaged(keyWait(6).memory), after(keyWait(9).memory);
  EXPECT_TRUE(samePage(mainScreen("22-12-2026", "10:30:00", 5), before));
  // The whole screen went to the second page before the help drew.
  EXPECT_TRUE(samePage(before, Page(keyWait(5).memory, 1)));
  // The help stands over the menu: its frame, its first lines (records 2
  // on), its legend; row 1 and row 24 of the menu stay visible.
  EXPECT_EQ(helpShown.text(2, 4, 4), "╔");
  EXPECT_EQ(helpShown.text(3, 6, 74), DataDir::line("help", 2));
  EXPECT_EQ(helpPaged.text(3, 6, 74), DataDir::line("help", 21));
  EXPECT_EQ(helpShown.text(25, 44, 50), "Esc/F10");
  EXPECT_EQ(helpShown.text(25, 59, 60), "  ");
  EXPECT_EQ(helpShown.text(1, 62, 80), "  Время: 10:30:00  ");
  EXPECT_EQ(helpShown.text(24, 23, 59), before.text(24, 23, 59));
  // Back in the menu: every cell as it was when F1 was pressed, the old
  // time included; the bar then moves on from the same entry.
  EXPECT_TRUE(samePage(before, Page(keyWait(8).memory)));
  EXPECT_TRUE(samePage(mainScreen("22-12-2026", "10:30:00", 6), after));
  EXPECT_EQ(beeps(), 1);

  const float window[] = {yy, xx, dlin, vsot, kolstr, c, cc};
  const float menuWindow[] = {6, 22, 37, 18, 16, 0, 5};
  EXPECT_TRUE(std::equal(std::begin(window), std::end(window), std::begin(menuWindow)));
  const float saved[] = {saveyy, savexx, savedlin, savevsot, savekolstr, menuc, menucc};
  const float savedWant[] = {6, 22, 37, 18, 16, 0, 4};
  EXPECT_TRUE(std::equal(std::begin(saved), std::end(saved), std::begin(savedWant)));
  EXPECT_EQ(help1, 2);
  EXPECT_EQ(help2, 40);
  EXPECT_EQ(kolhelp, 39);
}

TEST_F(Menu, AfterATopicTheScreenIsRebuiltWithTheSameEntry) {
  host.keyOnWait(kDown);
  host.keyOnWait(kDown);
  host.keyAt(7, kEnter);  // opens topic 3
  host.keyOnWait(kPgDn);  // in the topic
  host.keyOnWait(kEsc);   // back to the menu
  host.keyOnWait(functionKey(9));  // assigned by the viewer now: still beeps
  host.keyOnWait(kEsc);
  EXPECT_EQ(runMenu(), 0);

  const Page topicShown(keyWait(3).memory);
  EXPECT_EQ(topicShown.text(3, 6, 74), DataDir::line("lecture", 61));
  EXPECT_EQ(topicShown.text(25, 70, 71), "F9");
  EXPECT_TRUE(samePage(mainScreen("22-12-2026", "10:30:07", 3), Page(keyWait(5).memory)));
  EXPECT_TRUE(samePage(mainScreen("22-12-2026", "10:30:07", 3), Page(keyWait(6).memory)));
  EXPECT_EQ(ccc, 3);
  EXPECT_EQ(topic, 3);
  EXPECT_EQ(menucc, 2);
  EXPECT_EQ(beeps(), 1);
}

TEST_F(Menu, AFailureCarriesTheLineOfItsPlace) {
  const struct {
    const char* what;
    float* colour;
    int erl;
  } cases[] = {{"in the main screen", &ekran, 920}, {"in the window's frame", &bord, 101}};
  for (const auto& t : cases) {
    SetUp();
    *t.colour = 16;
    try {
      mainmenu();
      ADD_FAILURE() << t.what;
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.number, 5) << t.what;
      EXPECT_EQ(state.erl, t.erl) << t.what;
    }
  }
}

// Whole runs: every way out of the menu ends the program with status 0. The
// first two keys are taken by the opening screens; in the menu they would
// only move the bar to where it already is.
TEST(MenuRun, EveryWayOutEndsWithStatusZero) {
  const struct {
    const char* what;
    std::vector<KeyEvent> keys;
  } cases[] = {
      {"Esc", {kEsc}},
      {"F10", {functionKey(10)}},
      {"the character F10 carries (ў on a Russian layout)", {charKey(247)}},
      {"Enter on the last entry", {kEnd, kEnter}},
      {"Enter on the last entry after a PgDn", {kDown, kPgDn, kEnter}},
  };
  for (const auto& t : cases) {
    DataDir data;
    platform::HeadlessHost host;
    host.keyAt(0, kHome);
    host.keyOnWait(kHome);
    for (const KeyEvent& key : t.keys) host.keyOnWait(key);
    host.keyOnWait(charKey('x'));
    EXPECT_EQ(runa::run(host, data.path()), 0) << t.what;
    EXPECT_EQ(std::count_if(host.sounds.begin(), host.sounds.end(), [](const auto& s) { return s.beep; }), 0)
        << t.what;
    EXPECT_LE(host.keysLeft(), 1u) << t.what;
  }
}

}  // namespace
