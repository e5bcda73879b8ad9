// Stopped and continued by someone else: meanwhile a shell puts the
// terminal back to its own (cooked) modes. On continuing, the program takes
// its modes back before it draws again, so the next keys work at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <fstream>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

// The process's state letter as the kernel gives it ('T' when stopped).
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

TEST(StopContinue, AfterAStopAndTheShellsModesTheKeysWorkAtOnce) {
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitUntil([&] { return barEntry(t) == 1; })) << t.dump();

  ASSERT_EQ(::kill(t.pid(), SIGSTOP), 0);
  ASSERT_TRUE(t.waitUntil([&] { return processState(t.pid()) == 'T'; }, 30));
  termios cooked = t.modes();
  cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  cooked.c_iflag |= ICRNL | IXON;
  cooked.c_oflag |= OPOST;
  t.setModes(cooked);
  ASSERT_EQ(::kill(t.pid(), SIGCONT), 0);
  ASSERT_TRUE(t.waitUntil([&] { return !(t.modes().c_lflag & (ICANON | ECHO)); }, 30))
      << "the program's modes were not taken back";

  t.send("\x1b[B");  // Down, with no Enter after it
  EXPECT_TRUE(t.waitUntil([&] { return barEntry(t) == 2; }, 30)) << t.dump();
  EXPECT_FALSE(t.contains(U"^[")) << t.dump();
  t.send("\x1b[B");
  EXPECT_TRUE(t.waitUntil([&] { return barEntry(t) == 3; }, 30)) << t.dump();
}

}  // namespace
}  // namespace e2e
