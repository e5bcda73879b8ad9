// Every way out of the program leaves the terminal as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

// The Linux console: eight colours and no alternate screen.
TerminalOptions linuxConsole() {
  TerminalOptions options;
  options.type = "linux";
  options.palette = Palette::Ansi8;
  return options;
}

// The Linux console has no alternate screen: the picture stays, and the
// shell's prompt comes below it with the cursor shown again.
TEST(Exit, ASignalOnTheLinuxConsoleRestoresTheTerminal) {
  Terminal t(linuxConsole());
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  ASSERT_FALSE(t.cursorVisible());
  ASSERT_NO_FATAL_FAILURE(expectEndedBy(t, SIGTERM));
  EXPECT_TRUE(t.contains(U"=RUNA="));
  // The prompt's line is a fresh one at the bottom, below the legend.
  EXPECT_EQ(t.cursor(), std::make_pair(t.rows() - 1, 0));
  EXPECT_EQ(t.row(t.rows() - 1).find_first_not_of(U' '), std::u32string::npos);
  EXPECT_NE(t.row(t.rows() - 2).find(U"-вверх/вниз"), std::u32string::npos);
}

// Without an alternate screen nothing gives the shell back its attributes
// but the program: the prompt must not come in the farewell's colours.
TEST(Exit, LeavingOnTheLinuxConsoleEndsInPlainAttributes) {
  Terminal t(linuxConsole());
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  ASSERT_FALSE(t.plainAttributes()) << "the menu leaves no colour in force to undo";
  ASSERT_NO_FATAL_FAILURE(expectLeftThroughTheFarewell(t));
  EXPECT_TRUE(t.plainAttributes());
}

TEST(Exit, ASignalInTheMenuRestoresTheTerminal) {
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_NO_FATAL_FAILURE(expectEndedBy(t, SIGTERM));
  // The user's own screen is back, not the menu.
  EXPECT_FALSE(t.contains(U"=RUNA="));
}

// The key that ends the farewell comes the moment its last frame has gone
// out, the answer to that frame's status report still on its way from a
// terminal at the end of a long line: the program takes it before the
// terminal is the shell's again, so none is left for the shell to read or
// to echo.
TEST(Exit, LeavingRightAfterAFrameLeavesNoAnswerForTheShell) {
  // Late, but within the second in which the answers at start count.
  TerminalOptions options;
  options.answerDelay = 0.5;
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  const int asked = t.statusQueries();
  t.send("\x1b[21~");
  // The farewell's whole picture has gone out (the last frame waits for
  // the answer about the one before it), and the key wait has begun.
  ASSERT_TRUE(t.waitUntil([&] { return t.statusQueries() > asked && t.waitsForKeyAlone(); })) << t.dump();
  t.send(" ");
  const auto status = t.waitExit();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << t.dump();
  EXPECT_EQ(t.answersOwedAtExit(), 0);
  EXPECT_EQ(t.leftForTheShell(), "");
  expectRestored(t);
}

TEST(Exit, LeavingTheMenuEndsWithStatusZero) {
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  expectLeftThroughTheFarewell(t);
}

TEST(Exit, TheErrorTrapsReportStaysReadableAfterTheEnd) {
  Terminal t;
  // An index file that cannot be read as one: opening a topic fails.
  std::filesystem::remove(t.directory() / "runabaza.dat");
  std::filesystem::create_directory(t.directory() / "runabaza.dat");
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send("\r");
  const auto status = t.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_NE(WEXITSTATUS(*status), 0);
  expectRestored(t);
  const auto report = t.find(U"Возникла ошибка N");
  ASSERT_TRUE(report) << t.dump();
  // The number in the report is the exit status.
  const std::u32string line = t.row(report->first);
  EXPECT_NE(line.find(fromUtf8("  " + std::to_string(WEXITSTATUS(*status)) + "  в строке")), std::u32string::npos)
      << utf8(line);
  EXPECT_TRUE(std::filesystem::exists(t.directory() / "runa-!!!.err"));
  // Below it, in plain words, what ended the run and where its record is,
  // quoted for the shell.
  const std::string plain = "RUNA stopped on run-time error " + std::to_string(WEXITSTATUS(*status)) +
                            " (path or file access error); its record is in '" +
                            std::filesystem::canonical(t.directory()).string() + "/runa-!!!.err'";
  const auto below = [&] { return t.rowsFrom(report->first + 1).rfind(fromUtf8(plain), 0) == 0; };
  EXPECT_TRUE(t.waitUntil(below)) << plain << "\n" << t.dump();
}

TEST(Exit, TheTerminalGoingAwayEndsTheRun) {
  Terminal t;
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.hangUp();
  const auto status = t.waitExit();
  ASSERT_TRUE(status);
  // Hung up: ended by the signal, or by the end of its input.
  EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) ||
              (WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGHUP))
      << *status;
}

}  // namespace
}  // namespace e2e
