// A signal in the middle of any screen, ending or crashing the program,
// leaves the terminal as it was found: its modes, its own screen, its
// cursor, and nothing of the terminal's answers for the shell; and the
// program ends by that signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {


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
  const char* shortName;  // for the test's name
  std::function<bool(Terminal&)> reach;
  // A key that has a frame drawn there, where frames do not follow one
  // another by themselves.
  const char* frame;
};

const Place kPlaces[] = {
    {"the opening picture", "OpeningPicture",
     [](Terminal& t) {
       return t.waitUntil([&] { return t.alternateScreen() && !t.cursorVisible() && showsOpeningPicture(t); });
     },
     nullptr},
    {"a topic", "Topic",
     [](Terminal& t) {
       if (!t.reachMenu()) return false;
       t.send("\r");
       return t.waitUntil([&] { return inTopic(t); });
     },
     "\x1b[B"},
    {"the help over a topic", "HelpOverATopic",
     [](Terminal& t) {
       if (!t.reachMenu()) return false;
       t.send("\r");
       if (!t.waitUntil([&] { return inTopic(t); })) return false;
       t.send("\x1bOP");
       return t.waitUntil([&] { return !inTopic(t) && t.contains(U"-движение по тексту"); });
     },
     "\x1b[B"},
    {"the farewell picture as it draws", "FarewellAsItDraws",
     [](Terminal& t) {
       if (!t.reachMenu()) return false;
       t.send("\x1b[21~");  // F10
       return t.waitUntil([&] { return farewellDrawing(t); });
     },
     nullptr},
};

// How late the terminal's answers come: the signal always comes while the
// answer to the last frame's status report is on its way.
constexpr double kAnswersLate = 0.1;

// The program, once at `place`, is sent `signal` the moment a frame has
// gone out with its status report asked: it ends by it, the terminal's
// modes and cursor are as they were, the user's screen is back as it was
// (the harness's terminal starts blank), nothing of the program's left on
// it, and the terminal's answer was taken by the program, not left for the
// shell to read (or to echo).
void expectTheTerminalBack(const Place& place, int signal) {
  SCOPED_TRACE(std::string(place.name) + ", " + std::to_string(signal) + " " + strsignal(signal));
  TerminalOptions options;
  options.answerDelay = kAnswersLate;
  Terminal t(options);
  ASSERT_TRUE(place.reach(t)) << t.dump();
  ASSERT_TRUE(t.alternateScreen());
  ASSERT_FALSE(t.cursorVisible());
  ASSERT_FALSE(t.modes().c_lflag & ICANON);
  // Where the program waits for a key, it has taken the start-up answers
  // and asks for a report after each frame from then on.
  if (place.frame != nullptr) {
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  }
  const int asked = t.statusQueries();
  if (place.frame != nullptr) t.send(place.frame);
  ASSERT_TRUE(t.waitUntil([&] { return t.statusQueries() > asked; })) << "no frame asked for a status report";
  ASSERT_NO_FATAL_FAILURE(expectEndedBy(t, signal));
  EXPECT_EQ(t.answersOwedAtExit(), 0);
  const std::string left = t.leftForTheShell();
  EXPECT_EQ(left, "") << "left for the shell: " << ::testing::PrintToString(left);
  for (int r = 0; r < t.rows(); ++r)
    EXPECT_EQ(t.row(r).find_first_not_of(U' '), std::u32string::npos) << "row " << r << "\n" << t.dump();
}

// A signal at a place, each its own test so that they run side by side.
struct Case {
  std::size_t place;
  int signal;
};

void PrintTo(const Case& c, std::ostream* out) { *out << kPlaces[c.place].name << ", " << strsignal(c.signal); }

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const int s = info.param.signal;
  const char* abbreviation = s >= SIGRTMIN ? nullptr : sigabbrev_np(s);
  return std::string(kPlaces[info.param.place].shortName) + "_" +
         (abbreviation != nullptr ? std::string(abbreviation)
                                  : "RTMIN" + std::to_string(s - SIGRTMIN));
}

// The usual signals at every place.
std::vector<Case> usualCases() {
  std::vector<Case> cases;
  for (std::size_t p = 0; p < std::size(kPlaces); ++p)
    for (std::size_t i = 0; i < kUsualSignals; ++i) cases.push_back({p, endingSignals()[i]});
  return cases;
}

// Not only the usual ones: every signal whose default would end the
// program, the real-time ones included, at the opening picture.
std::vector<Case> otherCases() {
  std::vector<Case> cases;
  for (std::size_t i = kUsualSignals; i < endingSignals().size(); ++i) cases.push_back({0, endingSignals()[i]});
  return cases;
}

class AnEndingOrACrashAnywhere : public ::testing::TestWithParam<Case> {};
TEST_P(AnEndingOrACrashAnywhere, GivesTheTerminalBack) {
  expectTheTerminalBack(kPlaces[GetParam().place], GetParam().signal);
}
INSTANTIATE_TEST_SUITE_P(Signals, AnEndingOrACrashAnywhere, ::testing::ValuesIn(usualCases()), caseName);

class EverySignalThatWouldEndTheProgram : public ::testing::TestWithParam<Case> {};
TEST_P(EverySignalThatWouldEndTheProgram, GivesTheTerminalBack) {
  expectTheTerminalBack(kPlaces[GetParam().place], GetParam().signal);
}
INSTANTIATE_TEST_SUITE_P(Signals, EverySignalThatWouldEndTheProgram, ::testing::ValuesIn(otherCases()), caseName);

}  // namespace
}  // namespace e2e
