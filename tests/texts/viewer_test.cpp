// The topic viewer and the help viewer, run as the whole program on small
// data files: what the window shows, how the keys move it, what the help
// keeps, and the failures that bad index records lead to.
#include <gtest/gtest.h>

#include "app/state.h"
#include "pc/cp866.h"
#include "tests/texts/texts_fixture.h"

namespace {

using namespace textstest;
using platform::KeyEvent;

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override { writeStandardFiles(dir.path()); }
  int run() { return runa::run(host, dir.path()); }

  TempDir dir;
  RunHost host;
};

// For each key pressed in a topic, the lecture record that heads the
// window afterwards.
struct ScrollCase {
  int topic;
  int firstRecord;  // the topic's first lecture record
  int lastRecord;
  std::vector<KeyEvent> keys;
  std::vector<int> heads;  // the record on the top row after each key
};

TEST_F(Viewer, TheKeysMoveTheViewWithinTheTopic) {
  const ScrollCase cases[] = {
      // 20 lines: the topic fills the window and no key moves it.
      {k20, 1, 20, {kDown, kEnd, kPgDn, kUp, kHome, kPgUp}, {1, 1, 1, 1, 1, 1}},
      // 21 lines: one line of play.
      {k21, 21, 41, {kDown, kDown, kUp, kUp, kEnd, kHome}, {22, 22, 21, 21, 22, 21}},
      // 50 lines: pages of 20, the last page shows 31..50.
      {k50, 42, 91, {kPgDn, kPgDn, kDown, kEnd, kHome, kPgUp, kEnd, kPgUp, kPgUp},
       {62, 72, 72, 72, 42, 42, 72, 52, 42}},
      // 5 lines: blank rows after the last one, the view stays at line 1.
      {kShort, 92, 96, {kDown, kEnd, kPgDn, kUp}, {92, 92, 92, 92}},
  };
  for (const ScrollCase& t : cases) {
    SCOPED_TRACE(t.topic);
    RunHost h;
    h.choose(t.topic);
    for (const auto& key : t.keys) h.keyOnWait(key);
    h.press({kEsc, kEsc});
    EXPECT_EQ(runa::run(h, dir.path()), 0);

    const auto screens = h.keyScreens();
    // The menu, the topic as opened, one screen per key, the menu again.
    const std::size_t opened = static_cast<std::size_t>(t.topic);
    ASSERT_EQ(screens.size(), opened + t.keys.size() + 2);
    EXPECT_EQ(windowText(screens[opened]), expectedWindow(lectureLine, t.firstRecord, t.lastRecord));
    for (std::size_t i = 0; i < t.keys.size(); ++i)
      EXPECT_EQ(windowText(screens[opened + 1 + i]), expectedWindow(lectureLine, t.heads[i], t.lastRecord))
          << "after key " << i;
    // Reaching either end of the text holds the view without a sound.
    EXPECT_EQ(h.beeps(), 0);
  }
}

TEST_F(Viewer, TheTopicStandsInTheFrameInBlackOnGreyWithItsLegend) {
  host.choose(k50);
  host.press({kEsc, kEsc});
  EXPECT_EQ(run(), 0);
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 5u);
  const auto& menu = screens[2];
  const auto& topic = screens[3];

  // The frame over rows 2..23 and columns 4..76, magenta on grey.
  EXPECT_EQ(topic.character(2, 4), 201);
  EXPECT_EQ(topic.character(2, 76), 187);
  EXPECT_EQ(topic.character(23, 4), 200);
  EXPECT_EQ(topic.character(23, 76), 188);
  EXPECT_EQ(topic.attribute(2, 40), 0x75);
  for (int r = 3; r <= 22; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(topic.character(r, 4), 186);
    EXPECT_EQ(topic.character(r, 76), 186);
    // The blank columns beside the text stay as the frame left them.
    EXPECT_EQ(topic.character(r, 5), ' ');
    EXPECT_EQ(topic.character(r, 75), ' ');
    EXPECT_EQ(topic.attribute(r, 5), 0x75);
    EXPECT_EQ(topic.attribute(r, 75), 0x75);
    for (int k = 6; k <= 74; ++k) EXPECT_EQ(topic.attribute(r, k), 0x70) << k;
    EXPECT_EQ(topic.character(r, 74), '|');
  }
  // Row 1 and row 24 keep what the menu left there; row 25 is the
  // viewer's legend.
  EXPECT_EQ(cells(topic, 1, 1, 80), cells(menu, 1, 1, 80));
  EXPECT_EQ(cells(topic, 24, 1, 80), cells(menu, 24, 1, 80));
  EXPECT_EQ(platform::cp866::toUtf8(cells(topic, 25, 4, 41)), "/Home/End/PgUp/PgDn-движение по тексту");
  EXPECT_EQ(platform::cp866::toUtf8(cells(topic, 25, 70, 78)), "F9-печать");
}

TEST_F(Viewer, AnEmptyTopicShowsAnEmptyWindow) {
  host.choose(kEmpty);
  host.press({kDown, kEnd, kEsc, kEsc});
  EXPECT_EQ(run(), 0);
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 9u);
  for (std::size_t i = 5; i <= 7; ++i)
    EXPECT_EQ(windowText(screens[i]), expectedWindow(lectureLine, 1, 0)) << i;
  EXPECT_EQ(runa::state.b, 0);
}

TEST_F(Viewer, RecordsPastTheEndOfTheLectureFileShowAsZeroBytes) {
  host.choose(kPastEnd);
  host.press({kEsc, kEsc});
  EXPECT_EQ(run(), 0);
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 9u);
  const auto rows = windowText(screens[kPastEnd]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)], lectureLine(111 + i));
  for (int i = 6; i < 10; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)], std::string(69, '\0')) << i;
  for (int i = 10; i < 20; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)], std::string(69, ' ')) << i;
  EXPECT_EQ(screens[kPastEnd].attribute(10, 6), 0x70);
}

TEST_F(Viewer, KeysWithoutAMeaningBeepAndF10LeavesLikeEsc) {
  host.choose(k21);
  host.press({kEnter, platform::charKey('a'), platform::charKey(' '), kLeft, kDown, kF10});
  // Opened again, the topic starts at its first line.
  host.choose(1);  // the bar is still on entry 2: Enter alone opens it
  host.press({kEsc, kEsc});
  EXPECT_EQ(run(), 0);
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 2u + 6 + 1 + 2);
  EXPECT_EQ(host.beeps(), 4);
  // The four beeps left the view where it was; down then moved it.
  for (std::size_t i = 2; i <= 6; ++i) EXPECT_EQ(windowText(screens[i]), expectedWindow(lectureLine, 21, 41));
  EXPECT_EQ(windowText(screens[7]), expectedWindow(lectureLine, 22, 41));
  // F10 went back to the menu, with entry 2 still highlighted.
  EXPECT_EQ(cells(screens[8], 8, 23, 57), cells(screens[1], 8, 23, 57));
  EXPECT_EQ(screens[8].attribute(8, 30), 0x17);
  EXPECT_EQ(windowText(screens[9]), expectedWindow(lectureLine, 21, 41));
}

TEST_F(Viewer, HelpFromTheMenuShowsHelpRecords2To40) {
  host.press({kF1, kPgDn, kHome, kEnd, kEsc, kEsc});
  EXPECT_EQ(run(), 0);
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_EQ(windowText(screens[1]), expectedWindow(helpLine, 2, 40));
  EXPECT_EQ(windowText(screens[2]), expectedWindow(helpLine, 21, 40));
  EXPECT_EQ(windowText(screens[3]), expectedWindow(helpLine, 2, 40));
  EXPECT_EQ(windowText(screens[4]), expectedWindow(helpLine, 21, 40));
  EXPECT_EQ(runa::state.kolhelp, 39);
  // The help's legend: the moving keys and Esc/F10, nothing for F1 and F9.
  EXPECT_EQ(platform::cp866::toUtf8(cells(screens[1], 25, 44, 56)), "Esc/F10-выход");
  EXPECT_EQ(cells(screens[1], 25, 57, 80), std::string(24, ' '));
  // Esc put the menu back as it was.
  EXPECT_EQ(page0(screens[5]), page0(screens[0]));
}

TEST_F(Viewer, HelpOverTheTopicKeepsItsView) {
  host.choose(k50);
  host.press({kPgDn, kF1, kEnd, kF1, kF9, kEnter, kUp, kEsc, kDown, kF1, kF10, kEsc, kEsc});
  EXPECT_EQ(run(), 0);
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 3u + 13);
  const auto& before = screens[4];  // the topic at lines 21..40, F1 about to be pressed
  EXPECT_EQ(windowText(before), expectedWindow(lectureLine, 62, 91));
  // The viewer's help: records 42..76, 35 lines; End shows 57..76.
  EXPECT_EQ(windowText(screens[5]), expectedWindow(helpLine, 42, 76));
  EXPECT_EQ(windowText(screens[6]), expectedWindow(helpLine, 57, 76));
  // F1, F9 and Enter only beep inside the help; the view stays.
  for (std::size_t i = 7; i <= 9; ++i) EXPECT_EQ(windowText(screens[i]), expectedWindow(helpLine, 57, 76));
  EXPECT_EQ(windowText(screens[10]), expectedWindow(helpLine, 56, 76));
  EXPECT_EQ(host.beeps(), 3);
  EXPECT_TRUE(host.printerDevice.bytes.empty());
  // Esc closed the help: the whole screen is the one before F1, the
  // viewer's legend included.
  EXPECT_EQ(page0(screens[11]), page0(before));
  EXPECT_EQ(windowText(screens[12]), expectedWindow(lectureLine, 63, 91));
  // The help starts at its first line again, and F10 closes it too.
  EXPECT_EQ(windowText(screens[13]), expectedWindow(helpLine, 42, 76));
  EXPECT_EQ(windowText(screens[14]), expectedWindow(lectureLine, 63, 91));
}

// The characters that F1, F9 and F10 carry, typed as ordinary keys (a
// Russian layout gives 227 for one of its letters), do what those keys do
// on every screen that takes them, and beep where the key would.
TEST_F(Viewer, TheCharactersOfF1F9AndF10ActAsThoseKeys) {
  const KeyEvent f1 = platform::charKey(219), f9 = platform::charKey(227), f10 = platform::charKey(247);
  host.press({f1, f1, f10});  // menu: help opens, F1 beeps in it, F10 closes it
  host.choose(k21);
  host.press({f9, f1, f9, f10, f10, f10});  // topic: print, help (F9 beeps), back, menu, end
  EXPECT_EQ(run(), 0);
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 11u);
  EXPECT_EQ(windowText(screens[1]), expectedWindow(helpLine, 2, 40));
  EXPECT_EQ(page0(screens[3]), page0(screens[0]));
  EXPECT_EQ(windowText(screens[5]), expectedWindow(lectureLine, 21, 41));
  EXPECT_EQ(page0(screens[6]), page0(screens[5]));
  EXPECT_EQ(windowText(screens[7]), expectedWindow(helpLine, 42, 76));
  EXPECT_EQ(windowText(screens[9]), expectedWindow(lectureLine, 21, 41));
  EXPECT_EQ(cells(screens[10], 8, 24, 34), platform::cp866::fromUtf8("Белки крови").value_or(""));
  EXPECT_EQ(host.beeps(), 2);
  std::string copy;
  for (int r = 21; r <= 41; ++r) copy += lectureLine(r) + "\r\n";
  EXPECT_EQ(host.printerDevice.bytes, copy);
}

TEST_F(Viewer, EachReaderHoldsItsOwnFileOnlyWhileItShowsIt) {
  host.choose(k21);
  host.press({kF1, kEsc, kEsc, kF1, kEsc, kEsc});
  EXPECT_EQ(run(), 0);
  // Menu, menu (down), topic, help over topic, topic, menu, help over the
  // menu, menu.
  EXPECT_EQ(host.filesOpen, (std::vector<std::size_t>{0, 0, 1, 2, 1, 0, 1, 0}));
  EXPECT_EQ(runa::pc.files.openCount(), 0u);
}

TEST_F(Viewer, DataFilesThatMayOnlyBeReadAreRead) {
  for (const char* name : {"runabaza.dat", "runalect.dat", "runahelp.dat"})
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string lectureBefore = readFile(dir / "runalect.dat");
  const std::string complaint = asOrdinaryUser(dir.path(), [this] {
    RunHost h;
    h.choose(k21);
    h.press({kF1, kEsc, kEsc, kEsc});
    if (runa::run(h, dir.path()) != 0) return std::string("the run failed, error ") + std::to_string(runa::state.err);
    const auto screens = h.keyScreens();
    if (screens.size() != 6) return std::string("unexpected number of screens");
    if (windowText(screens[2]) != expectedWindow(lectureLine, 21, 41)) return std::string("topic not shown");
    if (windowText(screens[3]) != expectedWindow(helpLine, 42, 76)) return std::string("help not shown");
    return std::string();
  });
  EXPECT_EQ(complaint, "");
  EXPECT_EQ(readFile(dir / "runalect.dat"), lectureBefore);
}

// Bad index records end the run in the error trap with the error's number.
struct FailureCase {
  const char* what;
  int topic;
  int error;
};

TEST_F(Viewer, BadLineRangesFailBeforeTheScreenChanges) {
  const FailureCase cases[] = {
      {"last line far before the first", kNegative, 9},
      {"first line number 0", kZeroFirst, 63},
  };
  for (const FailureCase& t : cases) {
    SCOPED_TRACE(t.what);
    RunHost h;
    h.choose(t.topic);
    EXPECT_EQ(runa::run(h, dir.path()), t.error);
    EXPECT_EQ(runa::state.err, t.error);
    EXPECT_EQ(runa::state.erl, 920);
    // The menu is still on the screen, but for the trap's one-line report
    // (which may run on into the next row); no frame of the viewer.
    const auto screens = h.keyScreens();
    ASSERT_FALSE(screens.empty());
    ASSERT_TRUE(h.shown.has_value());
    int changed = 0;
    for (int r = 1; r <= 25; ++r) changed += cells(*h.shown, r, 1, 80) != cells(screens.back(), r, 1, 80);
    EXPECT_LE(changed, 2);
    EXPECT_EQ(h.shown->character(2, 4), screens.back().character(2, 4));
    EXPECT_EQ(cells(*h.shown, 25, 1, 80), cells(screens.back(), 25, 1, 80));
    EXPECT_EQ(runa::pc.files.openCount(), 0u);
  }
}

TEST_F(Viewer, AMissingIndexFileIsCreatedEmptyAndEndsInError63) {
  fs::remove(dir / "runabaza.dat");
  host.choose(3);
  EXPECT_EQ(run(), 63);
  EXPECT_EQ(runa::state.err, 63);
  EXPECT_EQ(runa::state.erl, 920);
  // The empty record gave 0 and 0, so one line was asked for, from record 0.
  EXPECT_EQ(runa::state.n1, 0);
  EXPECT_EQ(runa::state.n2, 0);
  EXPECT_EQ(runa::state.b, 1);
  ASSERT_TRUE(fs::exists(dir / "runabaza.dat"));
  EXPECT_EQ(fs::file_size(dir / "runabaza.dat"), 0u);
}

TEST_F(Viewer, AMissingHelpFileIsCreatedEmptyAndShowsZeroBytes) {
  fs::remove(dir / "runahelp.dat");
  host.press({kF1, kEsc, kEsc});
  EXPECT_EQ(run(), 0);
  const auto screens = host.keyScreens();
  ASSERT_EQ(screens.size(), 3u);
  for (const auto& row : windowText(screens[1])) EXPECT_EQ(row, std::string(69, '\0'));
  ASSERT_TRUE(fs::exists(dir / "runahelp.dat"));
  EXPECT_EQ(fs::file_size(dir / "runahelp.dat"), 0u);
}

}  // namespace
