// Files that are not files: a FIFO in place of a data file or of the log
// is a path or access error (75) at once, never a wait in open nor a record
// lost in a pipe; and a missing file is never created where a dangling
// symbolic link in the folder points.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Opening {
  const char* file;
  const char* keys;  // in the menu: what opens the file
  const char* report;
};

// The index and the lecture file are read by the topic viewer, the help
// file by the help; the failure lines are those of the places that read.
const Opening kOpenings[] = {
    {"runabaza.dat", "\r", "Возникла ошибка N  75  в строке 920"},
    {"runalect.dat", "\r", "Возникла ошибка N  75  в строке 920"},
    {"runahelp.dat", "\x1bOP", "Возникла ошибка N  75  в строке 5"},
};

void expectFailsAt(Terminal& t, const Opening& o) {
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send(o.keys);
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << "the program still runs\n" << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 75);
  EXPECT_TRUE(t.contains(fromUtf8(o.report))) << t.dump();
  expectRestored(t);
  // The failure itself was logged, in a file of its own.
  EXPECT_TRUE(fs::is_regular_file(t.directory() / "runa-!!!.err"));
}

TEST(NotFiles, AFifoInPlaceOfADataFileIsErrorSeventyFive) {
  for (const Opening& o : kOpenings) {
    SCOPED_TRACE(o.file);
    Terminal t;
    const fs::path file = t.directory() / o.file;
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    expectFailsAt(t, o);
    EXPECT_TRUE(fs::is_fifo(file));
  }
}

// One that may only be read: opening it for reading alone would wait for a
// writer.
TEST(NotFiles, AFifoThatMayOnlyBeReadIsNoWaitEither) {
  const Opening& o = kOpenings[1];
  TerminalOptions options;
  options.ordinaryUser = true;
  Terminal t(options);
  const fs::path file = t.directory() / o.file;
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0444), 0);
  expectFailsAt(t, o);
}

TEST(NotFiles, AFifoInPlaceOfTheLogIsReportedAndTheRunEndsWithTheFirstError) {
  Terminal t;
  const fs::path log = t.directory() / "runa-!!!.err";
  ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
  fs::remove(t.directory() / "runabaza.dat");
  ASSERT_TRUE(t.reachMenu()) << t.dump();
  t.send("\r");
  const auto status = t.waitExit();
  ASSERT_TRUE(status) << "the program still runs\n" << t.dump();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 63);
  // Not a record lost in a pipe, but the log's own failure reported.
  EXPECT_TRUE(t.contains(U"Ошибка 75 при записи runa-!!!.err")) << t.dump();
  EXPECT_FALSE(t.contains(U"Возникла ошибка")) << t.dump();
  expectRestored(t);
  EXPECT_TRUE(fs::is_fifo(log));
}

TEST(NotFiles, AMissingFileIsNotCreatedWhereADanglingLinkPoints) {
  struct Link {
    const char* file;
    std::function<void(Terminal&)> fail;
    const char* report;
  };
  const Link links[] = {
      {"runalect.dat", [](Terminal& t) { t.send("\r"); }, "Возникла ошибка N  75  в строке 920"},
      {"runa-!!!.err",
       [](Terminal& t) {
         fs::remove(t.directory() / "runabaza.dat");
         t.send("\r");
       },
       "Ошибка 75 при записи runa-!!!.err"},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.file);
    Terminal t;
    const fs::path target = t.directory() / "elsewhere";
    fs::remove(t.directory() / l.file);
    fs::create_symlink(target, t.directory() / l.file);
    ASSERT_TRUE(t.reachMenu()) << t.dump();
    l.fail(t);
    const auto status = t.waitExit();
    ASSERT_TRUE(status) << t.dump();
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_TRUE(t.contains(fromUtf8(l.report))) << t.dump();
    EXPECT_FALSE(fs::exists(target)) << "a file was created where the link points";
    EXPECT_TRUE(fs::is_symlink(t.directory() / l.file));
  }
}

}  // namespace
}  // namespace e2e
