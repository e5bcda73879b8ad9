// kitty's keyboard protocol, end to end: a scripted terminal that answers
// the query of its keyboard flags gets the flag that tells Esc apart
// pushed on its stack, sends its keys in the forms that flag gives, and has
// its flags back on every way out; a terminal that answers nothing keeps
// the old forms and the short wait for a lone Esc.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "harness.h"
#include "image_terminal.h"
#include "screens.h"
#include "tests/support/build_tree.h"

namespace e2e {
namespace {

Profile untouchedTerminal(Profile p) {
  // Flags of its own on each screen, so that a push or pop that lands on
  // the wrong screen, or one too many, shows.
  p.keyboardFlags = 0;
  return p;
}

struct KeyDriver {
  std::shared_ptr<const Received> received;
  std::unique_ptr<Terminal> terminal;
  std::string shown = "keys:";

  explicit KeyDriver(const Profile& profile) {
    TerminalOptions options;
    options.program = runatest::built("key_driver");
    options.withData = false;
    received = script(options, profile);
    terminal = std::make_unique<Terminal>(options);
  }
  // The row of keys as the driver shows it: the last 80 characters.
  std::u32string expected() const {
    const std::u32string all = fromUtf8(shown);
    return all.size() <= 80 ? all : all.substr(all.size() - 80);
  }
  std::u32string row() const {
    const std::u32string r = terminal->row(0);
    return r.substr(0, r.find_last_not_of(U' ') + 1);
  }
  // Types `bytes`; the keys they make are `codes` ("27", "0:59 13", ...),
  // and no more.
  ::testing::AssertionResult type(const std::string& bytes, const std::string& codes) {
    shown += " " + codes;
    terminal->send(bytes);
    const bool came = terminal->waitUntil([&] { return row() == expected(); }, 30);
    // No more keys than those: the driver is back at its wait with the row
    // as it was.
    const bool waits = came && terminal->waitForKeyWait(30);
    if (!came || !waits || row() != expected())
      return ::testing::AssertionFailure() << "wanted " << shown << ", shown\n" << terminal->dump();
    return ::testing::AssertionSuccess();
  }
};

// Every key that changes form once Esc is told apart, and a few that do
// not, each as the PC's keyboard gives it.
TEST(KeyboardProtocol, KeysArriveExactlyAsThePcsKeys) {
  KeyDriver d(keyboardTerminal());
  Terminal& t = *d.terminal;
  ASSERT_TRUE(t.waitForText(U"waiting")) << t.dump();
  ASSERT_TRUE(t.waitUntil([&] { return d.received->keyboardFlags() == 1; })) << "no flags pushed";
  EXPECT_EQ(d.received->keyboardQueries, 1);
  EXPECT_TRUE(d.received->alternate);
  const struct {
    const char* what;
    std::string bytes;
    const char* codes;
  } keys[] = {
      {"Esc", "\x1b[27u", "27"},
      // Told apart, Esc and a letter typed together are two keys, not Alt
      // with the letter.
      {"Esc, then x at once", "\x1b[27ux", "27 120"},
      {"Alt+Esc", "\x1b[27;3u", "0:1"},
      {"Enter", "\r", "13"},
      {"Shift+Enter", "\x1b[13;2u", "13"},
      {"Ctrl+Enter", "\x1b[13;5u", "10"},
      {"Tab", "\t", "9"},
      {"Shift+Tab", "\x1b[9;2u", "0:15"},
      {"Backspace", "\x7f", "8"},
      {"Ctrl+Backspace", "\x1b[127;5u", "127"},
      {"Alt+Backspace", "\x1b[127;3u", "0:14"},
      {"F1", "\x1b[P", "0:59"},
      {"F3", "\x1b[13~", "0:61"},
      {"F9", "\x1b[20~", "0:67"},
      {"F10", "\x1b[21~", "0:68"},
      {"Ctrl+F1", "\x1b[1;5P", "0:94"},
      {"Alt+F10", "\x1b[21;3~", "0:113"},
      {"Alt+x", "\x1b[120;3u", "0:45"},
      {"Alt+1 for F1", "\x1b[49;3u", "0:59"},
      {"Ctrl+a", "\x1b[97;5u", "1"},
      {"Ctrl+a with Caps Lock on", "\x1b[97;69u", "1"},
      // Super, which the PC keyboard does not have, is no Alt: the key
      // comes as without it.
      {"Super+a", "\x1b[97;9u", "97"},
      {"Super+1", "\x1b[49;9u", "49"},
      {"Super+Down", "\x1b[1;9B", "0:80"},
      {"Alt+Super+x", "\x1b[120;11u", "0:45"},
      {"Down", "\x1b[B", "0:80"},
      {"Ctrl+Down", "\x1b[1;5B", "0:145"},
      {"keypad 5", "\x1b[57404u", "53"},
      {"keypad Enter", "\x1b[57414u", "13"},
      {"keypad PgDn", "\x1b[57422u", "0:81"},
      {"a Cyrillic letter", "\xd0\xb6", "166"},
      {"a media key", "\x1b[57428u", ""},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.what);
    if (*k.codes == '\0') {
      // No key: the row stays as it was.
      t.send(k.bytes);
      t.settle(0.1);
      EXPECT_EQ(d.row(), d.expected()) << t.dump();
      continue;
    }
    ASSERT_TRUE(d.type(k.bytes, k.codes));
  }
}

// The flags pushed on the program's screen are popped there, on the way
// out normally and on a signal: each screen's flags and stack are as the
// terminal had them.
TEST(KeyboardProtocol, TheFlagsComeBackOnEveryWayOut) {
  for (const int signal : {0, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal == 0 ? "q" : strsignal(signal));
    KeyDriver d(untouchedTerminal(keyboardTerminal()));
    Terminal& t = *d.terminal;
    ASSERT_TRUE(t.waitForText(U"waiting")) << t.dump();
    ASSERT_TRUE(t.waitUntil([&] { return d.received->keyboardPushes == 1; })) << "no flags pushed";
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    if (signal == 0) {
      t.send("q");
    } else {
      ASSERT_EQ(::kill(t.pid(), signal), 0);
    }
    const auto status = t.waitExit();
    ASSERT_TRUE(status);
    if (signal == 0) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << *status;
    }
    EXPECT_EQ(d.received->keyboardPops, 1);
    EXPECT_EQ(d.received->alternateScreen, KeyboardModes{});
    EXPECT_EQ(d.received->mainScreen, KeyboardModes{});
    EXPECT_FALSE(d.received->alternate);
    expectRestored(t);
  }
}

// The program itself in such a terminal: its help closed by Esc as the
// terminal sends it, then ended by a signal with the flags given back.
TEST(KeyboardProtocol, TheProgramTakesEscAsSentAndGivesTheFlagsBack) {
  TerminalOptions options;
  const auto received = script(options, untouchedTerminal(keyboardTerminal()));
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  // The keys that hurried the opening picture on may have come before the
  // answers.
  ASSERT_TRUE(t.waitUntil([&] { return received->keyboardFlags() == 1; })) << "no flags pushed";
  t.send("\x1b[P");
  ASSERT_TRUE(t.waitForText(U"-движение по тексту")) << t.dump();
  t.send("\x1b[27u");
  ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 1 && !t.contains(U"-движение по тексту"); })) << t.dump();
  ASSERT_NO_FATAL_FAILURE(expectEndedBy(t, SIGTERM));
  EXPECT_EQ(received->alternateScreen, KeyboardModes{});
  EXPECT_EQ(received->mainScreen, KeyboardModes{});
}

// A terminal that speaks kitty's keyboard protocol under a type that has
// no way to hide the cursor (as kitty was found with TERM=xterm-mono, which
// is no longer asked about the protocol; gnome-rh62 is such a type with
// colours): the flags are pushed on the program's screen and popped there,
// so neither screen keeps them.
TEST(KeyboardProtocol, WithoutAWayToHideTheCursorTheFlagsStillLandOnTheProgramsScreen) {
  TerminalOptions options;
  options.type = "gnome-rh62";
  options.palette = Palette::Ansi8;
  const auto received = script(options, untouchedTerminal(keyboardTerminal()));
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitUntil([&] { return received->keyboardPushes == 1; })) << "no flags pushed";
  EXPECT_TRUE(received->alternate);
  EXPECT_EQ(received->keyboardFlags(), 1);
  t.send("x");
  t.send("\x1b[27u");
  ASSERT_TRUE(t.waitUntil([&] { return !t.contains(U"-вверх/вниз"); })) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  t.send("\r");
  const auto status = t.waitExit();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << t.dump();
  EXPECT_EQ(received->keyboardPops, 1);
  EXPECT_FALSE(received->alternate);
  EXPECT_EQ(received->mainScreen, KeyboardModes{});
  EXPECT_EQ(received->alternateScreen, KeyboardModes{});
}

// A terminal that answers nothing, and one that answers all but the flags:
// nothing is pushed or popped, and keys come in their old forms, a lone Esc
// after its short wait and Esc before a letter as Alt with it.
TEST(KeyboardProtocol, WithoutAnAnswerTheOldFormsStay) {
  for (const Profile& profile : {untouchedTerminal(silentTerminal()), plainTerminal()}) {
    SCOPED_TRACE(profile.name);
    KeyDriver d(profile);
    Terminal& t = *d.terminal;
    ASSERT_TRUE(t.waitForText(U"waiting")) << t.dump();
    EXPECT_EQ(d.received->keyboardQueries, profile.keyboardFlags ? 1 : 0);
    ASSERT_TRUE(d.type("\x1b", "27"));
    ASSERT_TRUE(d.type("\x1bx", "0:45"));
    ASSERT_TRUE(d.type("\x1bOP", "0:59"));
    t.send("q");
    const auto status = t.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(d.received->keyboardPushes, 0);
    EXPECT_EQ(d.received->keyboardPops, 0);
    expectRestored(t);
  }
}

}  // namespace
}  // namespace e2e
