// A terminal that stops reading: the program's output backs up until its
// writes wait. A signal that ends the program must still end it: what
// cannot be written at once of the restore is given up, the modes are put
// back, and the program ends by the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "harness.h"
#include "pc/files.h"
#include "tests/support/build_tree.h"

namespace e2e {
namespace {

// The system call the program is in: its number, or "running".
std::string systemCall(const Terminal& t) {
  const auto call = t.systemCall();
  return call.empty() ? "running" : call[0];
}

bool writing(const Terminal& t) {
  // A write blocked for good stays blocked: looked at twice.
  const std::string inWrite = std::to_string(SYS_write);
  if (systemCall(t) != inWrite) return false;
  ::usleep(50000);
  return systemCall(t) == inWrite;
}

void expectEndedByTerm(Terminal& t) {
  ASSERT_EQ(::kill(t.pid(), SIGTERM), 0);
  const auto status = t.waitExit(30, /*reading=*/false);
  ASSERT_TRUE(status) << "the program still waits in system call " << systemCall(t);
  ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  // The modes were put back even though the screen's bytes could not go.
  const termios m = t.modes();
  EXPECT_TRUE(m.c_lflag & ICANON);
  EXPECT_TRUE(m.c_lflag & ECHO);
  EXPECT_TRUE(m.c_lflag & ISIG);
  EXPECT_TRUE(m.c_oflag & OPOST);
}

TEST(StalledTerminal, ASignalEndsTheProgramWhoseOutputNoLongerGoesOut) {
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  // Nothing is read from here on. Every resize makes the program draw the
  // whole screen again, until the terminal's buffer is full.
  const std::size_t before = t.bytesRead();
  for (int i = 0; i < 200 && !writing(t); ++i) {
    t.resize(i % 2 ? 200 : 190, i % 2 ? 70 : 60);
    ::usleep(20000);
  }
  ASSERT_TRUE(writing(t)) << "the program's output never backed up";
  ASSERT_EQ(t.bytesRead(), before);

  expectEndedByTerm(t);
}

// The keyboard protocol's flags are pushed when the terminal's answer
// comes; a terminal that has stopped reading by then holds the push up as
// it would a frame.
TEST(StalledTerminal, ASignalEndsTheProgramWhosePushOfKeyboardFlagsWaits) {
  TerminalOptions options;
  options.program = runatest::built("key_driver");
  options.withData = false;
  // The answers come from the test, once the terminal has stopped reading.
  options.vtermAnswers = false;
  Terminal t(options);
  ASSERT_TRUE(t.waitForText(U"waiting")) << t.dump();
  ASSERT_FALSE(writing(t));
  // The terminal's side fills up to the last byte: the program's next
  // write waits, however short. The kernel moves what was written on into
  // the terminal's own buffer a little later, which makes room again, so
  // it is filled until, a while after, nothing more goes in.
  const platform::UniqueFd output(::open(("/proc/" + std::to_string(t.pid()) + "/fd/1").c_str(),
                                         O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(output) << std::strerror(errno);
  const std::string filler(4096, ' ');
  std::size_t filled = 0, before = 0;
  do {
    before = filled;
    for (ssize_t n; (n = ::write(output.get(), filler.data(), filler.size())) > 0;)
      filled += static_cast<std::size_t>(n);
    ASSERT_EQ(errno, EAGAIN);
    ::usleep(50000);
  } while (filled > before);
  ASSERT_GT(filled, 0u);
  // The keyboard flags, a status report and the device attributes, as a
  // terminal of kitty's protocol answers the start-up queries.
  t.send("\x1b[?0u\x1b[0n\x1b[?62;c");
  bool waits = false;
  for (const double until = seconds() + kPatience; !(waits = writing(t)) && seconds() < until;) ::usleep(20000);
  ASSERT_TRUE(waits) << "the push never waited, in system call " << systemCall(t);
  expectEndedByTerm(t);
}

}  // namespace
}  // namespace e2e
