// Terminals that need care: one that cannot place text (TERM=dumb) is
// refused as an unknown one is; the terminal's meta-key mode is left as it
// was found; a terminal multiplexer is not sent the kitty image query,
// which it would take for the pane's title.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <string>

#include "harness.h"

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

TEST(TerminalTypes, AMultiplexerIsNotSentTheKittyImageQuery) {
  const struct {
    const char* type;
    bool kittyQuery;
  } cases[] = {{"tmux-256color", false}, {"tmux", false}, {"screen", false}, {"screen-256color", false},
               {"xterm-256color", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TerminalOptions options;
    options.type = c.type;
    options.keepOutput = true;
    Terminal t(options);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    EXPECT_EQ(t.output().find("\x1b_G") != std::string::npos, c.kittyQuery);
    // The other questions are still asked.
    EXPECT_NE(t.output().find("\x1b[c"), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
