// Copies of the program failing at the same time in the same folder: each
// holds the log locked from its look at the log's end until its record is
// written, so the records follow one another whole, however many there are.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/cp866.h"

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

// A folder with the lecture and help files and no index: the first topic
// then fails at once (error 63, line 920) and each copy logs it.
class SharedFolder {
 public:
  SharedFolder() {
    for (const char* name : {"runalect.dat", "runahelp.dat"}) fs::copy_file(fs::path(RUNA_DATA_DIR) / name, dir_ / name);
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

TEST(LogLock, ACopyWaitsForTheLogWhileAnotherHoldsIt) {
  SharedFolder folder;
  Terminal t(folder.options());
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  // Another copy, in the middle of its record.
  const int other = ::open(folder.log().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  const std::string begun = "the other copy's record, first half\r\n";
  ASSERT_EQ(::write(other, begun.data(), begun.size()), static_cast<ssize_t>(begun.size()));
  t.send("\r");
  // It waits: nothing written, not ended.
  EXPECT_FALSE(t.waitExit(1.0)) << t.dump();
  EXPECT_EQ(readAll(folder.log()), begun);
  const std::string ended = "second half\r\n";
  ASSERT_EQ(::write(other, ended.data(), ended.size()), static_cast<ssize_t>(ended.size()));
  ::close(other);
  const auto status = t.waitExit();
  ASSERT_TRUE(status && WIFEXITED(*status)) << t.dump();
  EXPECT_EQ(WEXITSTATUS(*status), 63);
  const std::string log = readAll(folder.log());
  ASSERT_EQ(log.substr(0, begun.size() + ended.size()), begun + ended);
  std::string problem;
  EXPECT_EQ(wholeRecords(log.substr(begun.size() + ended.size()), problem), 1) << problem;
}

TEST(LogLock, CopiesFailingAtOnceLeaveWholeRecordsOnly) {
  for (const int copies : {2, 8}) {
    SCOPED_TRACE(std::to_string(copies) + " copies");
    SharedFolder folder;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
      std::vector<std::unique_ptr<Terminal>> runs;
      for (int i = 0; i < copies; ++i) {
        runs.push_back(std::make_unique<Terminal>(folder.options()));
        ASSERT_TRUE(runs.back()->reachMenu()) << runs.back()->dump();
      }
      for (auto& t : runs) t->send("\r");
      for (auto& t : runs) {
        const auto status = t->waitExit();
        ASSERT_TRUE(status && WIFEXITED(*status)) << t->dump();
        EXPECT_EQ(WEXITSTATUS(*status), 63);
      }
    }
    std::string problem;
    EXPECT_EQ(wholeRecords(readAll(folder.log()), problem), copies * kRounds) << problem;
  }
}

}  // namespace
}  // namespace e2e
