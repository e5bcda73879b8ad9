// Terminals that need care: one that cannot place text (TERM=dumb) is
// refused as an unknown one is; every type that can is drawn whole and
// left clean; the terminal's meta-key mode is left as it was found; a
// terminal multiplexer is not sent the kitty image query, which it would
// take for the pane's title.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

TEST(TerminalTypes, ADumbTerminalIsRefusedAsAnUnknownOneIs) {
  for (const char* type : {"dumb", "no-such-terminal-type"}) {
    SCOPED_TRACE(type);
    TerminalOptions options;
    options.type = type;
    options.keepOutput = true;
    Terminal t(options);
    const auto status = t.waitExit();
    ASSERT_TRUE(status) << t.dump();
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_TRUE(t.contains(U"runa does not know this terminal type")) << t.dump();
    // Nothing else was sent: the terminal was never taken over.
    EXPECT_EQ(t.output(), "runa does not know this terminal type\r\n");
    const termios m = t.modes();
    EXPECT_TRUE(m.c_lflag & ICANON);
    EXPECT_TRUE(m.c_lflag & ECHO);
  }
}

// The kinds of terminal the terminfo database knows that place text, from
// the plainest (no colours, no alternate screen, no way to hide the
// cursor) to today's; each as many colours as the harness reads back.
struct Kind {
  const char* type;
  Palette palette;
  bool alternateScreen;  // the entry has one (smcup)
  // What the screen library sends first when it sets the terminal up (the
  // way to the alternate screen, or else the character sets), if anything.
  const char* setUp;
};
const Kind kKinds[] = {
    {"xterm-mono", Palette::Mono, true, "\x1b" "7\x1b[?47h"},
    {"xterm-r6", Palette::Mono, true, "\x1b" "7\x1b[?47h"},
    {"vt100", Palette::Mono, false, "\x1b(B\x1b)0"},
    {"vt220", Palette::Mono, false, "\x1b)0"},
    {"linux", Palette::Ansi8, false, "\x1b)0"},
    {"ansi", Palette::Ansi8, false, nullptr},
    {"screen", Palette::Ansi8, true, "\x1b[?1049h"},
    {"tmux-256color", Palette::Colours256, true, "\x1b[?1049h"},
    {"rxvt-unicode", Palette::Ansi16, true, "\x1b[?1049h"},
    {"putty", Palette::Ansi8, true, "\x1b[?1049h"},
    {"st", Palette::Ansi8, true, "\x1b[?1049h"},
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.type; }

// Waits until the terminal shows `expected` cell for cell; the cells that
// still differ are reported where it does not.
::testing::AssertionResult showsAtLast(Terminal& t, const platform::Snapshot& expected) {
  if (t.waitUntil([&] { return differingCells(t, expected) == 0; })) return ::testing::AssertionSuccess();
  std::string report;
  const int differing = differingCells(t, expected, &report);
  return ::testing::AssertionFailure() << differing << " cells differ\n" << report;
}

// Into the first topic, a line on, a key that only beeps (the first bell
// of the run, which is where the screen library's own start-up output used
// to go out), back to the text's start, drawn in the pen the frame before
// left in force; then out through the farewell. Every
// screen is the headless host's, cell for cell, bottom right included, and
// the terminal is as it was found afterwards.
class EveryType : public ::testing::TestWithParam<Kind> {};

TEST_P(EveryType, IsDrawnWholeAndLeftClean) {
  using platform::charKey;
  using platform::extendedKey;
  const auto down = extendedKey(platform::scan::kDown);
  const std::vector<platform::KeyEvent> keys = {charKey(' '), charKey(' '), charKey(13),
                                                down,         charKey(13),  extendedKey(platform::scan::kHome)};
  const auto waits = headlessKeyWaits(keys);
  ASSERT_EQ(waits.size(), keys.size() + 1);
  const char* const typed[] = {"\r", "\x1b[B", "\r", "\x1b[H"};
  const Kind& kind = GetParam();
  TerminalOptions options;
  options.type = kind.type;
  options.palette = kind.palette;
  options.keepOutput = true;
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(showsAtLast(t, waits[2]));
  // The program's screen is its own from the first frame on: the set-up
  // went out before anything of the program's (its questions to the
  // terminal come first of all).
  EXPECT_EQ(t.alternateScreen(), kind.alternateScreen);
  if (kind.setUp != nullptr) {
    EXPECT_LT(t.output().find(kind.setUp), t.output().find("\x1b[c"));
  }
  for (std::size_t i = 0; i < std::size(typed); ++i) {
    SCOPED_TRACE(typed[i]);
    t.send(typed[i]);
    ASSERT_TRUE(showsAtLast(t, waits[3 + i]));
  }
  EXPECT_EQ(t.bells(), 1);
  EXPECT_EQ(t.alternateScreen(), kind.alternateScreen);
  t.send("\x1b");
  ASSERT_TRUE(t.waitForText(U"-вверх/вниз")) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitUntil([&] { return !t.contains(U"-вверх/вниз"); })) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  t.send(" ");
  const auto status = t.waitExit();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << t.dump();
  expectRestored(t);
  EXPECT_TRUE(t.plainAttributes());
  // With an alternate screen, the shell's own (blank here) is back.
  if (kind.alternateScreen) {
    for (int r = 0; r < t.rows(); ++r) EXPECT_EQ(t.row(r).find_first_not_of(U' '), std::u32string::npos) << t.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, EveryType, ::testing::ValuesIn(kKinds), [](const auto& info) {
  std::string name = info.param.type;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// The meta mode (xterm's ?1034) is on after the run only if it was: every
// switching on is followed by a switching off.
bool metaModeLeftAsFound(const std::string& output) {
  const auto on = output.rfind("\x1b[?1034h");
  return on == std::string::npos || output.find("\x1b[?1034l", on) != std::string::npos;
}

TEST(TerminalTypes, TheMetaModeIsLeftAsItWasFoundOnEveryWayOut) {
  {
    SCOPED_TRACE("a signal");
    TerminalOptions options;
    options.keepOutput = true;
    Terminal t(options);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    ASSERT_EQ(::kill(t.pid(), SIGTERM), 0);
    ASSERT_TRUE(t.waitExit());
    EXPECT_TRUE(metaModeLeftAsFound(t.output()));
  }
  {
    SCOPED_TRACE("the error trap");
    TerminalOptions options;
    options.keepOutput = true;
    Terminal t(options);
    std::filesystem::remove(t.directory() / "runabaza.dat");
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    t.send("\r");
    const auto status = t.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 63) << t.dump();
    EXPECT_TRUE(metaModeLeftAsFound(t.output()));
  }
}

// Each kind of terminal is asked only what it could answer: a multiplexer
// nothing about kitty images; a console or a terminal without colours
// nothing about images or kitty's keyboard protocol (a console or a real
// VT may print what it does not know); every one its status and its
// attributes.
TEST(TerminalTypes, EachIsAskedOnlyWhatItCouldAnswer) {
  const struct {
    const char* type;
    bool kittyQuery, imageQueries;
  } cases[] = {{"tmux-256color", false, true}, {"tmux", false, true},      {"screen", false, true},
               {"screen-256color", false, true}, {"xterm-256color", true, true}, {"xterm", true, true},
               {"linux", false, false},        {"vt100", false, false},     {"vt220", false, false},
               {"ansi", false, false},         {"xterm-mono", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TerminalOptions options;
    options.type = c.type;
    options.keepOutput = true;
    Terminal t(options);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    const std::string& out = t.output();
    EXPECT_EQ(out.find("\x1b_G") != std::string::npos, c.kittyQuery);
    EXPECT_EQ(out.find("\x1b[16t") != std::string::npos, c.imageQueries);
    EXPECT_EQ(out.find("\x1b[?u") != std::string::npos, c.imageQueries);
    // The other questions are still asked.
    EXPECT_NE(out.find("\x1b[5n"), std::string::npos);
    EXPECT_NE(out.find("\x1b[c"), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
