// Standard input and output on different terminals (the output sent to
// another terminal's device): the keys come from one, the screen is on the
// other. The terminal the keys come from is set up as the screen's own is,
// and both are given back on the way out, by the farewell or by a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

bool helpShown(const Terminal& t) { return t.contains(U"-движение по тексту"); }
bool menuShown(const Terminal& t) { return t.contains(U"-вверх/вниз"); }

TerminalOptions splitTerminals() {
  TerminalOptions options;
  options.separateInput = true;
  options.keepOutput = true;
  return options;
}

TEST(SplitTerminals, TheKeysComeFromTheirOwnTerminalAndBothAreGivenBack) {
  Terminal t(splitTerminals());
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  // Keys that line editing would hold back or translate: each acts alone.
  const termios raw = t.inputModes();
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
  t.send("\x1b[B");
  ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 2; })) << t.dump();
  t.send("\x1bOP");
  ASSERT_TRUE(t.waitUntil([&] { return helpShown(t); })) << t.dump();
  t.send("\x1b");
  ASSERT_TRUE(t.waitUntil([&] { return menuShown(t) && barEntry(t) == 2; })) << t.dump();
  // The screen's terminal is asked nothing: its answers would wait in its
  // own input, where no one reads them, for its shell.
  EXPECT_EQ(t.output().find("\x1b[c"), std::string::npos);
  EXPECT_EQ(t.output().find("\x1b[5n"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(expectLeftThroughTheFarewell(t));
  expectInputRestored(t);
}

TEST(SplitTerminals, ASignalGivesBothTerminalsBack) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Terminal t(splitTerminals());
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
    ASSERT_FALSE(t.inputModes().c_lflag & ICANON);
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(t, signal));
    expectInputRestored(t);
  }
}

}  // namespace
}  // namespace e2e
