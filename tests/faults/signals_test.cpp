// A signal in the middle of any screen, ending or crashing the program,
// leaves the terminal as it was found: its modes, its own screen, its
// cursor; and the program ends by that signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstring>
#include <functional>
#include <string>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

bool inTopic(const Terminal& t) { return t.contains(U"-печать"); }

// Some pixels of the closing line are in the terminal, none of the menu.
bool farewellDrawing(const Terminal& t) {
  if (t.contains(U"=RUNA=") || t.contains(U"-вверх/вниз")) return false;
  for (int r = 0; r < t.rows(); ++r)
    for (int k = 0; k < t.columns(); ++k)
      if (t.cell(r, k).glyph != U' ') return true;
  return false;
}

struct Place {
  const char* name;
  std::function<bool(Terminal&)> reach;
};

const Place kPlaces[] = {
    {"the opening picture",
     [](Terminal& t) {
       return t.waitUntil([&] { return t.alternateScreen() && !t.cursorVisible() && showsOpeningPicture(t); });
     }},
    {"a topic",
     [](Terminal& t) {
       if (!t.reachMenu()) return false;
       t.send("\r");
       return t.waitUntil([&] { return inTopic(t); });
     }},
    {"the help over a topic",
     [](Terminal& t) {
       if (!t.reachMenu()) return false;
       t.send("\r");
       if (!t.waitUntil([&] { return inTopic(t); })) return false;
       t.send("\x1bOP");
       return t.waitUntil([&] { return !inTopic(t) && t.contains(U"-движение по тексту"); });
     }},
    {"the farewell picture as it draws",
     [](Terminal& t) {
       if (!t.reachMenu()) return false;
       t.send("\x1b[21~");  // F10
       return t.waitUntil([&] { return farewellDrawing(t); });
     }},
};

// The program, once at `place`, is sent `signal`: it ends by it, the
// terminal's modes and cursor are as they were, and the user's screen is
// back as it was (the harness's terminal starts blank), nothing of the
// program's left on it.
void expectTheTerminalBack(const Place& place, int signal) {
  SCOPED_TRACE(std::string(place.name) + ", " + std::to_string(signal) + " " + strsignal(signal));
  Terminal t;
  ASSERT_TRUE(place.reach(t)) << t.dump();
  ASSERT_TRUE(t.alternateScreen());
  ASSERT_FALSE(t.cursorVisible());
  ASSERT_FALSE(t.modes().c_lflag & ICANON);
  ASSERT_NO_FATAL_FAILURE(expectEndedBy(t, signal));
  for (int r = 0; r < t.rows(); ++r)
    EXPECT_EQ(t.row(r).find_first_not_of(U' '), std::u32string::npos) << "row " << r << "\n" << t.dump();
}

TEST(Signals, AnEndingOrACrashAnywhereGivesTheTerminalBack) {
  const auto& signals = endingSignals();
  for (const Place& place : kPlaces)
    for (std::size_t i = 0; i < kUsualSignals; ++i) ASSERT_NO_FATAL_FAILURE(expectTheTerminalBack(place, signals[i]));
}

// Not only the usual ones: every signal whose default would end the
// program, the real-time ones included, first gives the terminal back.
TEST(Signals, EverySignalThatWouldEndTheProgramGivesTheTerminalBack) {
  const auto& signals = endingSignals();
  for (std::size_t i = kUsualSignals; i < signals.size(); ++i)
    ASSERT_NO_FATAL_FAILURE(expectTheTerminalBack(kPlaces[0], signals[i]));
}

}  // namespace
}  // namespace e2e
