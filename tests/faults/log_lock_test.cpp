// Copies of the program failing at the same time in the same folder: each
// holds the log locked from its look at the log's end until its record is
// written, so the records follow one another whole, however many there are;
// and a copy that never lets go of the log keeps no other from its record.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "pc/cp866.h"
#include "tests/support/build_tree.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The number of whole records the log is made of, one after another from
// its start to its end; -1 (and why, in `problem`) where it is anything else.
int wholeRecords(const std::string& log, std::string& problem) {
  const std::string bar(80, static_cast<char>(254));
  const std::string errorLine = platform::cp866::fromUtf8("Ошибка N 63 в строке 920 ").value();
  std::size_t at = 0;
  int records = 0;
  // The next line ends in CR LF; a screen copy's line is 80 bytes whatever
  // they are.
  const auto next = [&](std::size_t fixed, std::string& line) {
    const std::size_t end = fixed > 0 ? at + fixed : log.find("\r\n", at);
    if (end == std::string::npos || end + 2 > log.size() || log.compare(end, 2, "\r\n") != 0) return false;
    line = log.substr(at, end - at);
    at = end + 2;
    return true;
  };
  while (at < log.size()) {
    const std::string where = "record " + std::to_string(records + 1) + ", line ";
    std::string line;
    for (int n = 1; n <= 49; ++n) {
      if (!next(n >= 21 && n <= 45 ? 80 : 0, line)) {
        problem = where + std::to_string(n) + ": cut short";
        return -1;
      }
      const bool ok = n == 1 || n == 48 ? line == bar : n == 47 ? line == errorLine : n == 46 || n == 49 ? line.empty() : true;
      if (!ok) {
        problem = where + std::to_string(n) + ": \"" + line + "\"";
        return -1;
      }
    }
    ++records;
  }
  return records;
}

// How many of `pids` wait for a lock on `file`, as the kernel's table of
// locks shows them: a waiter's line there is marked "->" and names its
// process and the file's inode.
int waitingForLock(const fs::path& file, const std::vector<pid_t>& pids) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  const std::string inode = ":" + std::to_string(st.st_ino);
  std::ifstream locks("/proc/locks");
  int waiting = 0;
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, arrow, kind, advisory, mode, where;
    pid_t pid = 0;
    if (!(fields >> id >> arrow >> kind >> advisory >> mode >> pid >> where) || arrow != "->") continue;
    const bool ours = std::find(pids.begin(), pids.end(), pid) != pids.end();
    if (ours && where.size() > inode.size() && where.compare(where.size() - inode.size(), inode.size(), inode) == 0)
      ++waiting;
  }
  return waiting;
}

// Holds the log locked as another copy of the program would, from before
// the look at its end until it is closed.
class OtherCopy {
 public:
  explicit OtherCopy(const fs::path& log) : fd_(::open(log.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + log.string());
  }
  ~OtherCopy() { done(); }
  OtherCopy(const OtherCopy&) = delete;
  OtherCopy& operator=(const OtherCopy&) = delete;

  void write(const std::string& bytes) const {
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("cannot write the log");
  }
  void done() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Whether it holds the lock still: no one else can take it.
  bool holds(const fs::path& log) const {
    const int other = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    const bool taken = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (other >= 0) ::close(other);
    return fd_ >= 0 && taken;
  }

 private:
  int fd_;
};

// A folder with the lecture and help files and no index: the first topic
// then fails at once (error 63, line 920) and each copy logs it.
class SharedFolder {
 public:
  SharedFolder() {
    for (const char* name : {"runalect.dat", "runahelp.dat"}) fs::copy_file(runatest::dataDir() / name, dir_ / name);
  }
  const fs::path& path() const { return dir_.path(); }
  fs::path log() const { return dir_ / "runa-!!!.err"; }
  TerminalOptions options() const {
    TerminalOptions o;
    o.directory = dir_.path();
    return o;
  }

 private:
  runatest::TempDir dir_{"runa-shared"};
};

// The program fails in the menu while another copy, in the middle of its
// record, holds the log: it waits for the lock.
::testing::AssertionResult failsWhileHeld(Terminal& t, const SharedFolder& folder, const OtherCopy& other,
                                          const std::string& begun) {
  if (!t.reachMenu()) return ::testing::AssertionFailure() << t.dump();
  other.write(begun);
  t.send("\r");
  if (!t.waitUntil([&] { return waitingForLock(folder.log(), {t.pid()}) == 1; }, 30))
    return ::testing::AssertionFailure() << "the program never waited for the log\n" << t.dump();
  return ::testing::AssertionSuccess();
}

// The log is `before`, then one whole record of the program's.
void expectOneRecordAfter(const fs::path& log, const std::string& before) {
  const std::string bytes = readAll(log);
  ASSERT_EQ(bytes.substr(0, before.size()), before);
  std::string problem;
  EXPECT_EQ(wholeRecords(bytes.substr(before.size()), problem), 1) << problem;
}

TEST(LogLock, ACopyWaitsForTheLogWhileAnotherHoldsIt) {
  SharedFolder folder;
  Terminal t(folder.options());
  OtherCopy other(folder.log());
  const std::string begun = "the other copy's record, first half\r\n";
  ASSERT_TRUE(failsWhileHeld(t, folder, other, begun));
  // It goes on waiting: nothing written, not ended.
  EXPECT_FALSE(t.waitExit(1.0)) << t.dump();
  EXPECT_EQ(readAll(folder.log()), begun);
  const std::string ended = "second half\r\n";
  other.write(ended);
  other.done();
  const auto status = t.waitExit();
  ASSERT_TRUE(status && WIFEXITED(*status)) << t.dump();
  EXPECT_EQ(WEXITSTATUS(*status), 63);
  expectOneRecordAfter(folder.log(), begun + ended);
}

// Another copy stopped or hung with the log locked never lets go: the
// failing copy waits for it a few seconds only, then writes its record as
// on a file system without locks, whole, after what the other had written;
// it ends with its error, and the other still holds its lock.
TEST(LogLock, AHolderThatNeverLetsGoDelaysTheRecordButDoesNotKeepIt) {
  SharedFolder folder;
  Terminal t(folder.options());
  OtherCopy other(folder.log());
  const std::string begun = "the other copy's record, cut short\r\n";
  ASSERT_TRUE(failsWhileHeld(t, folder, other, begun));
  // A generous safety net: the wait it ends is a few seconds.
  const auto status = t.waitExit(60);
  ASSERT_TRUE(status) << "the program still waits for the log";
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 63);
  EXPECT_TRUE(other.holds(folder.log()));
  expectOneRecordAfter(folder.log(), begun);
}

// Eight copies fail while another holds the log; once it lets go, all eight
// look at the log's end at the same moment, and still each record follows
// the one before it whole.
TEST(LogLock, CopiesFailingAtOnceLeaveWholeRecordsOnly) {
  constexpr int kCopies = 8;
  SharedFolder folder;
  // All started before any is led to the menu, so that they start up side
  // by side.
  std::vector<std::unique_ptr<Terminal>> runs;
  for (int i = 0; i < kCopies; ++i) runs.push_back(std::make_unique<Terminal>(folder.options()));
  for (auto& t : runs) ASSERT_TRUE(t->reachMenu()) << t->dump();
  std::vector<pid_t> pids;
  for (auto& t : runs) pids.push_back(t->pid());

  OtherCopy other(folder.log());
  for (auto& t : runs) t->send("\r");
  // A copy that has ended waits for nothing any more.
  const auto anyEnded = [&] {
    for (auto& t : runs)
      if (t->waitExit(0, /*reading=*/false)) return true;
    return false;
  };
  runs.front()->waitUntil([&] { return waitingForLock(folder.log(), pids) == kCopies || anyEnded(); }, 60);
  ASSERT_EQ(waitingForLock(folder.log(), pids), kCopies) << "not every copy waited for the log";
  other.done();

  for (auto& t : runs) {
    const auto status = t->waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status)) << t->dump();
    EXPECT_EQ(WEXITSTATUS(*status), 63);
  }
  std::string problem;
  EXPECT_EQ(wholeRecords(readAll(folder.log()), problem), kCopies) << problem;
}

}  // namespace
}  // namespace e2e
