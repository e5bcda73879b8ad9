// The printer of a real machine: raw bytes to a parallel port, else one
// job per printed topic to the `lp` command, here a stand-in script put
// first on PATH that keeps its arguments and its input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>
#include <cstdlib>
#include <string>

#include "app/host_texts.h"
#include "hosts/terminal/lp_printer.h"
#include "pc/run_error.h"
#include "tests/texts/texts_fixture.h"
#include "tests/support/run_error.h"

namespace {

using namespace textstest;
using platform::LpPrinter;

// The job title the program gives its print jobs.
const std::string kTitle(runa::kPrintJobTitle);

std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

using runatest::errorOf;

// A line as the program prints it: CP866 text with a zero byte, CR LF.
std::string cp866Line() {
  return platform::cp866::fromUtf8("Гемограмма").value() + std::string(1, '\0') + "x\r\n";
}

class LpPath : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    fs::create_directory(dir / "bin");
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

  // The stand-in: each job appends its arguments (one a line) and its
  // input to files in the test's folder, then exits with `status`.
  void standIn(int status, bool readsInput = true, bool executable = true) {
    const fs::path script = dir / "bin" / "lp";
    std::string text = "#!/bin/sh\n";
    text += "echo job >> '" + (dir / "jobs").string() + "'\n";
    text += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + (dir / "argv").string() + "'\n";
    if (readsInput) text += "cat >> '" + (dir / "stdin").string() + "'\n";
    text += "echo 'request id is lp-1 (1 file(s))'\necho 'lp: some complaint' >&2\n";
    text += "exit " + std::to_string(status) + "\n";
    writeFile(script, text);
    fs::permissions(script, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath_).c_str(), 1);
  }
  int jobs() const {
    const std::string log = readFile(dir / "jobs");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
  fs::path noPort() const { return dir / "no-lp0"; }

  TempDir dir;
  std::string oldPath_;
};

TEST_F(LpPath, EachJobGoesToLpAsUtf8WhenItEnds) {
  standIn(0);
  LpPrinter printer(kTitle, noPort());
  printer.open();
  EXPECT_EQ(printer.way(), LpPrinter::Way::Spooler);
  const std::string line = cp866Line();
  printer.write(bytesOf(line));
  printer.write(bytesOf(line));
  // Nothing is sent before the job is complete.
  EXPECT_FALSE(fs::exists(dir / "jobs"));
  printer.endJob();
  EXPECT_EQ(jobs(), 1);
  EXPECT_EQ(readFile(dir / "argv"), "-s\n-t\nRUNA\n");
  EXPECT_EQ(readFile(dir / "stdin"), "Гемограмма x\r\nГемограмма x\r\n");

  printer.write(bytesOf(line));
  printer.endJob();
  // A job ended with nothing written is no job.
  printer.endJob();
  EXPECT_EQ(jobs(), 2);
  EXPECT_EQ(readFile(dir / "stdin"), "Гемограмма x\r\nГемограмма x\r\nГемограмма x\r\n");
}

TEST_F(LpPath, TheSpoolersMessagesStayOffTheScreen) {
  standIn(0);
  LpPrinter printer(kTitle, noPort());
  printer.open();
  const std::string line = cp866Line();
  printer.write(bytesOf(line));
  // The program's own standard output and error go to a file meanwhile.
  const fs::path captured = dir / "captured";
  const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  ::dup2(file, 1);
  ::dup2(file, 2);
  const int error = errorOf([&] { printer.endJob(); });
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  ::close(file);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(jobs(), 1);
  EXPECT_EQ(readFile(captured), "");
}

TEST_F(LpPath, AJobTheSpoolerRefusesIsADeviceError) {
  standIn(1);
  LpPrinter printer(kTitle, noPort());
  printer.open();
  const std::string line = cp866Line();
  printer.write(bytesOf(line));
  EXPECT_EQ(errorOf([&] { printer.endJob(); }), 57);
  EXPECT_EQ(jobs(), 1);
}

TEST_F(LpPath, ASpoolerThatStopsReadingIsADeviceErrorNotABrokenPipe) {
  standIn(0, /*readsInput=*/false);
  LpPrinter printer(kTitle, noPort());
  printer.open();
  // Far more than a socket buffer holds, so the sending meets the closed end.
  const std::string big(4 << 20, 'x');
  printer.write(bytesOf(big));
  EXPECT_EQ(errorOf([&] { printer.endJob(); }), 57);
}

TEST_F(LpPath, NoLpOnThePathMeansNoPrinter) {
  ::setenv("PATH", (dir / "bin").c_str(), 1);
  LpPrinter printer(kTitle, noPort());
  EXPECT_EQ(errorOf([&] { printer.open(); }), 68);
  // A file named lp that cannot be run is no lp either.
  standIn(0, true, /*executable=*/false);
  ::setenv("PATH", (dir / "bin").c_str(), 1);
  EXPECT_EQ(errorOf([&] { printer.open(); }), 68);
  EXPECT_FALSE(fs::exists(dir / "jobs"));
}

TEST_F(LpPath, AnExistingPortIsWrittenRawAndKeptOpen) {
  standIn(0);
  const fs::path port = dir / "lp0";
  writeFile(port, "");
  LpPrinter printer(kTitle, port);
  printer.open();
  EXPECT_EQ(printer.way(), LpPrinter::Way::Port);
  const std::string line = cp866Line();
  printer.write(bytesOf(line));
  printer.endJob();
  printer.write(bytesOf(line));
  EXPECT_EQ(readFile(port), line + line);
  EXPECT_FALSE(fs::exists(dir / "jobs"));
}

// The stand-in's own script body in place of the one standIn() writes.
void script(const fs::path& file, const std::string& body) {
  writeFile(file, "#!/bin/sh\n" + body);
  fs::permissions(file, fs::perms::owner_all);
}

// Whether a process still runs (zombies of processes handed to no one
// count as ended).
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) != "Z";
}

TEST_F(LpPath, ASpoolerThatNeverEndsTimesOutAndIsEndedWithWhatItStarted) {
  const std::pair<const char*, bool> kinds[] = {{"reads its job, then sleeps", true},
                                                {"never reads", false}};
  for (const auto& [what, reads] : kinds) {
    SCOPED_TRACE(what);
    const fs::path pids = dir / "pids";
    fs::remove(pids);
    script(dir / "bin" / "lp", std::string(reads ? "cat > /dev/null\n" : "") + "echo $$ > '" + pids.string() +
                                   ".new'\nsleep 100000 &\necho $! >> '" + pids.string() + ".new'\nmv '" +
                                   pids.string() + ".new' '" + pids.string() + "'\nwait\n");
    ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath_).c_str(), 1);
    // Long enough for the stand-in to have written its pids on a slow
    // machine, so that what is checked below is there to check.
    LpPrinter printer(kTitle, noPort(), "lp", 3);
    printer.open();
    // More than a socket buffer holds, so that one that never reads stops
    // the sending.
    const std::string big(reads ? 1000 : 4 << 20, 'x');
    printer.write(bytesOf(big));
    std::vector<int> told;
    printer.onSpooler([&](int g) { told.push_back(g); });
    EXPECT_EQ(errorOf([&] { printer.endJob(); }), 24);
    ASSERT_EQ(told.size(), 2u);
    const int group = told[0];
    EXPECT_GT(group, 0);
    EXPECT_EQ(told[1], 0);
    // The spooler was reaped: it is no child of ours any longer.
    EXPECT_EQ(::waitpid(group, nullptr, WNOHANG), -1);
    std::vector<pid_t> started;
    std::ifstream in(pids);
    for (pid_t pid; in >> pid;) started.push_back(pid);
    ASSERT_EQ(started.size(), 2u) << "the stand-in and its child";
    for (const pid_t pid : started) {
      // Ended at once, as a rule; a loaded machine may take its time.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (alive(pid) && std::chrono::steady_clock::now() < until) ::usleep(10000);
      EXPECT_FALSE(alive(pid)) << pid;
      ::kill(pid, SIGKILL);
    }
  }
}

TEST_F(LpPath, ASlowSpoolerThatKeepsReadingIsNoTimeOut) {
  // 64 KiB every fifth of a second: over seven seconds in all for the job,
  // more than two time-outs, yet never three seconds without progress,
  // however slowly the machine starts the stand-in's commands.
  script(dir / "bin" / "lp",
         "while [ \"$(head -c 65536 | wc -c)\" -gt 0 ]; do sleep 0.2; done\necho job >> '" +
             (dir / "jobs").string() + "'\n");
  ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath_).c_str(), 1);
  LpPrinter printer(kTitle, noPort(), "lp", 3);
  printer.open();
  const std::string big(36 << 16, 'x');
  printer.write(bytesOf(big));
  EXPECT_EQ(errorOf([&] { printer.endJob(); }), 0);
  EXPECT_EQ(jobs(), 1);
}

TEST_F(LpPath, APortThatTakesNothingTimesOut) {
  standIn(0);
  const fs::path port = dir / "lp0";
  ASSERT_EQ(::mkfifo(port.c_str(), 0600), 0);
  // Without anyone at the other end the port is not there: the spooler
  // is asked (the opening does not wait for a reader).
  {
    LpPrinter printer(kTitle, port, "lp", 0.3);
    printer.open();
    EXPECT_EQ(printer.way(), LpPrinter::Way::Spooler);
  }
  // With a reader that never reads, the port fills and stops taking bytes.
  const int reader = ::open(port.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  LpPrinter printer(kTitle, port, "lp", 0.3);
  printer.open();
  EXPECT_EQ(printer.way(), LpPrinter::Way::Port);
  const std::string big(1 << 20, 'x');
  EXPECT_EQ(errorOf([&] { printer.write(bytesOf(big)); }), 24);
  ::close(reader);
  EXPECT_FALSE(fs::exists(dir / "jobs"));
}

TEST(PrintText, Cp866BecomesUtf8AndAZeroByteABlank) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string(1, '\0'), " "},
      {"\r\n", "\r\n"},
      {"Abc 12", "Abc 12"},
      {"\x80\xaf\xe0\xef", "Апря"},
      {"\xf0\xf1", "Ёё"},
      {"\xcd\xba", "═║"},
      // Other control codes print as the glyphs the screen shows for them.
      {"\x18\x19", "↑↓"},
      {"\x1b", "←"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::cp866::printText(in), out);
}

}  // namespace
