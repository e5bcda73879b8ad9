// A print spooler that never finishes: the printer times out as a PC's
// printer port does (error 24 at line 101), and the spooler is ended and
// nothing of it is left; a signal meanwhile ends it too. The time-out is
// waited for by the tests' build whose clock runs eight times fast, so the
// device's 30 seconds are 3.75 real ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "pc/cp866.h"
#include "screens.h"
#include "tests/support/build_tree.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;


// A folder with a stand-in `lp` that writes its own process id and that of
// a child it starts into `pids`, then waits for the child, which sleeps
// for good: a spooler that never ends, in two processes.
class SleepingSpooler {
 public:
  SleepingSpooler() {
    std::ofstream script(dir_ / "lp");
    script << "#!/bin/sh\necho $$ > '" << pidsFile().string() << ".new'\n"
           << "sleep 100000 &\necho $! >> '" << pidsFile().string() << ".new'\n"
           << "mv '" << pidsFile().string() << ".new' '" << pidsFile().string() << "'\nwait\n";
    script.close();
    fs::permissions(dir_ / "lp", fs::perms::owner_all);
    // Whatever the program leaves behind comes to this process, which
    // can then tell whether it was ended.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~SleepingSpooler() {
    for (const pid_t pid : pids()) ::kill(pid, SIGKILL);
  }

  std::string path() const { return dir_.path().string() + ":/usr/bin:/bin"; }
  fs::path pidsFile() const { return dir_ / "pids"; }
  bool started() const { return fs::exists(pidsFile()); }
  std::vector<pid_t> pids() const {
    std::ifstream in(pidsFile());
    std::vector<pid_t> out;
    for (pid_t pid; in >> pid;) out.push_back(pid);
    return out;
  }

  // Whether the process still runs: it exists and is not a zombie. Zombies
  // handed to this process are reaped on the way.
  static bool alive(pid_t pid) {
    int status = 0;
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return false;
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) != "Z";
  }

 private:
  runatest::TempDir dir_{"runa-lp"};
};

void reachTopic(Terminal& t) {
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send("\r");
  ASSERT_TRUE(t.waitUntil([&] { return inTopic(t); })) << t.dump();
}

void printAndSeeTheSpoolerStart(Terminal& t, const SleepingSpooler& lp) {
  t.send("\x1b[20~");  // F9
  ASSERT_TRUE(t.waitUntil([&] { return lp.started(); })) << "the spooler never started";
  ASSERT_EQ(lp.pids().size(), 2u);
}

void expectAllEnded(const SleepingSpooler& lp) {
  for (const pid_t pid : lp.pids()) {
    const double until = seconds() + kPatience;
    while (SleepingSpooler::alive(pid) && seconds() < until) ::usleep(20000);
    EXPECT_FALSE(SleepingSpooler::alive(pid)) << "process " << pid << " of the spooler still runs";
  }
}

TEST(PrinterTimeout, ASpoolerThatNeverEndsIsErrorTwentyFourAndIsEnded) {
  SleepingSpooler lp;
  TerminalOptions options;
  options.program = runatest::built("runa-fastclock");
  options.path = lp.path();
  Terminal t(options);
  ASSERT_NO_FATAL_FAILURE(reachTopic(t));
  // The time-out cannot start before the key that prints.
  const double printedAt = seconds();
  ASSERT_NO_FATAL_FAILURE(printAndSeeTheSpoolerStart(t, lp));
  const auto status = t.waitExit(30);
  ASSERT_TRUE(status) << "the program still waits for the spooler\n" << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 24);
  // The time-out was waited for, not taken at once.
  EXPECT_GE(seconds() - printedAt, 30.0 / 8);
  EXPECT_TRUE(t.contains(U"Возникла ошибка N  24  в строке 101")) << t.dump();
  std::ifstream log(t.directory() / "runa-!!!.err", std::ios::binary);
  std::stringstream record;
  record << log.rdbuf();
  const std::string line47 = platform::cp866::fromUtf8("Ошибка N 24 в строке 101 \r\n").value();
  EXPECT_NE(record.str().find(line47), std::string::npos);
  expectRestored(t);
  expectAllEnded(lp);
}

// Started from a shell, as a user starts it: the program is not the leader
// of the terminal's session, so its end hangs up nothing of what it leaves.
TEST(PrinterTimeout, ASignalWhileTheSpoolerRunsEndsTheSpoolerToo) {
  SleepingSpooler lp;
  const fs::path shell = lp.pidsFile().parent_path() / "shell";
  const fs::path statusFile = lp.pidsFile().parent_path() / "status";
  {
    std::ofstream script(shell);
    script << "#!/bin/sh\n'" << runatest::built("runa").string() << "'\necho $? > '" << statusFile.string() << "'\nexec sleep 100000\n";
  }
  fs::permissions(shell, fs::perms::owner_all);
  TerminalOptions options;
  options.program = shell;
  options.path = lp.path();
  Terminal t(options);
  ASSERT_NO_FATAL_FAILURE(reachTopic(t));
  ASSERT_NO_FATAL_FAILURE(printAndSeeTheSpoolerStart(t, lp));
  pid_t program = 0;
  {
    const std::string self = std::to_string(t.pid());
    std::ifstream children("/proc/" + self + "/task/" + self + "/children");
    children >> program;
  }
  ASSERT_GT(program, 0);
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  ASSERT_TRUE(t.waitUntil([&] { return fs::exists(statusFile) && fs::file_size(statusFile) > 0; })) << t.dump();
  std::ifstream in(statusFile);
  int status = 0;
  in >> status;
  EXPECT_EQ(status, 128 + SIGTERM);
  // The program has ended, so all it wrote is there to read, though not
  // yet read when the shell's status came.
  t.settle(0.05);
  expectRestored(t);
  expectAllEnded(lp);
}

}  // namespace
}  // namespace e2e
