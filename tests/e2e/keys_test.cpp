// Keys as each kind of terminal sends them, through the real program: the
// menu's bar and its help show that each arrived as the PC key it means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

bool helpShown(const Terminal& t) { return t.contains(U"-движение по тексту"); }
bool menuShown(const Terminal& t) { return t.contains(U"-вверх/вниз"); }

struct Press {
  const char* name;
  const char* bytes;
  int bar;  // the entry the bar is on afterwards; 0: the help is shown
};

struct TerminalKind {
  const char* type;
  Palette palette;
  std::vector<Press> presses;
};

// Each terminal's own forms: the VT220 keys of the Linux console, tmux
// and screen (Home ESC [ 1 ~), xterm's (ESC [ H, ESC O P, modifiers as
// parameters), the console's F1 (ESC [ [ A), the application-mode cursor
// keys (ESC O B), Alt+1 for a terminal that keeps F1, and rxvt's Home.
const TerminalKind kKinds[] = {
    {"xterm-256color",
     Palette::Colours256,
     {{"End", "\x1b[F", 16},
      {"Up", "\x1b[A", 15},
      {"Home", "\x1b[H", 1},
      {"Down", "\x1b[B", 2},
      {"Down in application mode", "\x1bOB", 3},
      {"Shift+Down", "\x1b[1;2B", 4},
      {"PgDn", "\x1b[6~", 16},
      {"PgUp", "\x1b[5~", 1},
      {"End in application mode", "\x1bOF", 16},
      {"Home in application mode", "\x1bOH", 1},
      {"F1", "\x1bOP", 0},
      {"Esc", "\x1b", 1},
      {"Alt+1", "\x1b" "1", 0},
      {"Esc", "\x1b", 1}}},
    {"linux",
     Palette::Ansi8,
     {{"End", "\x1b[4~", 16},
      {"Home", "\x1b[1~", 1},
      {"Down", "\x1b[B", 2},
      {"PgDn", "\x1b[6~", 16},
      {"Up", "\x1b[A", 15},
      {"F1", "\x1b[[A", 0},
      {"Esc", "\x1b", 15}}},
    {"tmux-256color",
     Palette::Colours256,
     {{"End", "\x1b[4~", 16},
      {"Home", "\x1b[1~", 1},
      {"Down", "\x1b[B", 2},
      {"Ctrl+Down", "\x1b[1;5B", 2},
      {"Down", "\x1bOB", 3},
      {"F1", "\x1bOP", 0},
      {"Esc", "\x1b", 3},
      {"rxvt's End", "\x1b[8~", 16},
      {"rxvt's Home", "\x1b[7~", 1}}},
    {"screen",
     Palette::Ansi8,
     {{"End", "\x1b[4~", 16},
      {"Home", "\x1b[1~", 1},
      {"Down", "\x1b[B", 2},
      {"F1 in the VT220 form", "\x1b[11~", 0},
      {"Esc", "\x1b", 2}}},
};

TEST(Keys, EachTerminalsFormsArriveAsThePcKeys) {
  for (const TerminalKind& kind : kKinds) {
    SCOPED_TRACE(kind.type);
    TerminalOptions options;
    options.type = kind.type;
    options.palette = kind.palette;
    Terminal t(options);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    for (const Press& press : kind.presses) {
      SCOPED_TRACE(press.name);
      t.send(press.bytes);
      if (press.bar == 0) {
        ASSERT_TRUE(t.waitUntil([&] { return helpShown(t); })) << t.dump();
      } else {
        ASSERT_TRUE(t.waitUntil([&] { return menuShown(t) && barEntry(t) == press.bar; })) << t.dump();
      }
    }
  }
}

// A key with no meaning in the menu only rings the bell: a Cyrillic
// letter typed in UTF-8 arrives as one CP866 key, so one beep.
TEST(Keys, TypedCharactersArriveOneEach) {
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const int bells = t.bells();
  t.send("\xd0\x96");  // Ж
  ASSERT_TRUE(t.waitUntil([&] { return t.bells() == bells + 1; })) << t.bells() - bells;
  t.send("x\xe2\x82\xac" "y");  // x, the euro sign (not in CP866), y
  ASSERT_TRUE(t.waitUntil([&] { return t.bells() == bells + 3; })) << t.bells() - bells;
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  EXPECT_EQ(t.bells(), bells + 3);
  EXPECT_EQ(barEntry(t), 1);
}

}  // namespace
}  // namespace e2e
