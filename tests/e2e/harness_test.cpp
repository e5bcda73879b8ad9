// The harness itself, where a fault of its own would pass for one of the
// program's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "tests/support/build_tree.h"
#include "tests/support/temp_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string uidLine(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Uid:", 0) == 0) return line;
  return "";
}

// A build tree in a folder closed to others (root's home, or a Debian
// user's) once kept the ordinary user from the program, and every test
// that runs it so waited in vain for the menu.
TEST(Harness, AnOrdinaryUserRunsTheProgramWhereverItLies) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root runs the program as another user";
  const runatest::TempDir closed("runa-closed");  // mkdtemp: for its owner alone
  const fs::path program = closed / "runa";
  fs::copy_file(runatest::built("runa"), program);
  TerminalOptions options;
  options.program = program;
  options.ordinaryUser = true;
  Terminal t(options);
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  EXPECT_EQ(uidLine(t.pid()), "Uid:\t65534\t65534\t65534\t65534");
}

// Started from a shell, as a user starts it, the program is a child of the
// process the harness started: the shell's wait for it was taken for the
// program's, which never waited for a key, so a picture that had come to
// its last wait before a key reached it (on a loaded machine) was never
// given one.
TEST(Harness, TheWaitForAKeyOfAProgramStartedFromAShellIsSeen) {
  const runatest::TempDir folder("runa-shell");
  const fs::path shell = folder / "shell";
  {
    std::ofstream script(shell);
    script << "#!/bin/sh\n'" << runatest::built("runa-fastclock").string() << "'\nexec sleep 100000\n";
  }
  fs::permissions(shell, fs::perms::owner_all);
  TerminalOptions options;
  options.program = shell;
  Terminal t(options);
  ASSERT_TRUE(t.waitForText(U"Для начала работы нажмите клавишу")) << t.dump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.dump();
  EXPECT_NE(t.programPid(), t.pid());
  ASSERT_TRUE(t.reachMenu()) << t.dump();
}

}  // namespace
}  // namespace e2e
